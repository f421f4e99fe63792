#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

/*  Opens a document or a web page with the desktop's default application: the user guide
    and the web pages of the credit screen. Going through this small interface lets a test
    record what would be opened instead of starting anything. Message thread.
*/
class ExternalOpener
{
public:
    /** Told whether the desktop took the document or address; always later, on the message
        thread. */
    using ResultCallback = std::function<void (const juce::Result&)>;

    virtual ~ExternalOpener() = default;

    /** Hands a full path or an address to the desktop. */
    virtual void open (const juce::String& pathOrAddress, ResultCallback onResult) = 0;

    /** The process-wide opener: xdg-open (XdgOpener). */
    static ExternalOpener& getDefault();
};

/*  The freedesktop way: xdg-open with the path or address as its only argument, started as a
    child process straight from its argument list, so no shell ever reads the text (JUCE's
    own opening goes through a shell, reports success whenever fork works, and runs an
    executable file instead of opening it).

    The outcome: a program that cannot be found on $PATH, or cannot be started, fails at
    once; xdg-open ending with an error code (no application for it, a file that is not
    there) fails when it ends. xdg-open may stay until the application it started closes: one
    still running after verdictMilliseconds counts as success, and is still waited for (so no
    finished child is left unreaped) for as long as the opener exists.

    A juce::DeletedAtShutdown singleton that also goes with the other process-wide services
    when the last plug-in instance does. Message thread.
*/
class XdgOpener : public ExternalOpener,
                  private juce::Timer,
                  private juce::DeletedAtShutdown
{
public:
    static constexpr int pollIntervalMilliseconds = 50;
    static constexpr int verdictMilliseconds = 5000;

    /** A program named without a folder is looked for in $PATH. */
    explicit XdgOpener (const juce::String& programToRun = "xdg-open");
    ~XdgOpener() override;

    void open (const juce::String& pathOrAddress, ResultCallback onResult) override;

    /** The executable file a program name stands for: the name itself when it holds a
        folder, else the first match in $PATH; none when there is no such executable file. */
    static juce::File findProgram (const juce::String& program);

    /** Launches not yet reaped. */
    int getNumRunning() const noexcept { return (int) launches.size(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (XdgOpener, false)

private:
    struct Launch
    {
        std::unique_ptr<juce::ChildProcess> process;   // null when it never started
        ResultCallback onResult;                       // emptied once told
        juce::Result failure = juce::Result::ok();     // why it never started
        juce::uint32 startTime = 0;
    };

    void timerCallback() override;
    juce::Result checkFinished (Launch& launch) const;

    const juce::String program;
    std::vector<Launch> launches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XdgOpener)
};
