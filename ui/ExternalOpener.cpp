/*
 * Starts the opener program as a child process and reports each outcome later, from a timer.
 * open() queues a Launch, whether it started or failed, and timerCallback() polls the queue,
 * gathers the verdicts, drops finished launches and stops the timer once the queue is empty. A
 * launch whose callback has been told stays queued until its process ends.
 */
#include "ui/ExternalOpener.h"

#include "presets/ProcessWideServices.h"

#include <unistd.h>

ExternalOpener& ExternalOpener::getDefault()
{
    return *XdgOpener::getInstance();
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (XdgOpener)

XdgOpener::XdgOpener (const juce::String& programToRun) : program (programToRun)
{
    ProcessWideServices::registerService ([] { XdgOpener::deleteInstance(); });
}

XdgOpener::~XdgOpener()
{
    stopTimer();
    // Shutdown may delete this object without going through deleteInstance(); the singleton holder
    // would then keep a dangling pointer.
    clearSingletonInstance();
}

juce::File XdgOpener::findProgram (const juce::String& name)
{
    const auto isProgram = [] (const juce::File& file)
    {
        return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
    };

    if (name.containsChar ('/'))
    {
        // A name with a folder bypasses PATH; a relative one is resolved against the current
        // working directory, an absolute one is taken as it stands.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        return isProgram (file) ? file : juce::File();
    }

    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        // Skips empty and relative entries such as ".", which juce::File's constructor does not
        // accept.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        if (const auto file = juce::File (folder).getChildFile (name); isProgram (file))
            return file;
    }

    return {};
}

void XdgOpener::open (const juce::String& pathOrAddress, ResultCallback onResult)
{
    Launch launch;
    launch.onResult = std::move (onResult);
    launch.startTime = juce::Time::getMillisecondCounter();

    const auto executable = findProgram (program);

    if (executable == juce::File())
    {
        launch.failure = juce::Result::fail (program + " was not found: the desktop's default application cannot be started "
                                                       "(on Debian it comes with the xdg-utils package).");
    }
    else
    {
        // No stream is wanted: an unread pipe could stall a talkative child.
        launch.process = std::make_unique<juce::ChildProcess>();

        if (! launch.process->start (juce::StringArray { executable.getFullPathName(), pathOrAddress }, 0))
        {
            launch.process.reset();
            launch.failure = juce::Result::fail (program + " could not be started.");
        }
    }

    // A launch that failed is queued as well, so its callback runs from the timer and never inside
    // open().
    launches.push_back (std::move (launch));
    startTimer (pollIntervalMilliseconds);
}

juce::Result XdgOpener::checkFinished (Launch& launch) const
{
    // Call this only once the process has ended or when there is none: the exit code means nothing
    // while the child runs.
    if (launch.process == nullptr)
        return launch.failure;

    const auto exitCode = launch.process->getExitCode();

    // 255: the child's exec failed (JUCE's child ends with -1 then).
    if (exitCode == 255)
        return juce::Result::fail (program + " could not be started.");

    if (exitCode != 0)
        return juce::Result::fail (program + " could not open it (exit code " + juce::String (exitCode) + ").");

    return juce::Result::ok();
}

void XdgOpener::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    std::vector<std::pair<ResultCallback, juce::Result>> verdicts;

    for (auto it = launches.begin(); it != launches.end();)
    {
        auto& launch = *it;
        const auto finished = launch.process == nullptr || ! launch.process->isRunning();

        if (finished)
        {
            // A launch already told of its success at the time limit has an empty callback here
            // and is just removed.
            if (launch.onResult)
                verdicts.emplace_back (std::move (launch.onResult), checkFinished (launch));

            it = launches.erase (it);
            continue;
        }

        // The unsigned subtraction survives the counter's wrap: a start at 4294967290 and a now of
        // 10 give 16 ms. The exchange empties the callback, so the later end of the process tells
        // nothing more.
        if (launch.onResult && now - launch.startTime >= (juce::uint32) verdictMilliseconds)
            verdicts.emplace_back (std::exchange (launch.onResult, {}), juce::Result::ok());

        ++it;
    }

    // Stopped before the callbacks run: one that calls open() starts the timer again, and stopping
    // it afterwards would leave that launch unpolled.
    if (launches.empty())
        stopTimer();

    // Told after the bookkeeping: a callback may open something else.
    for (auto& [callback, result] : verdicts)
        callback (result);
}
