#include "editor/LumenoAudioProcessorEditor.h"
#include "ui/ResizableEditor.h"
#include "ui/ValueEditor.h"

#include <iostream>

/*  lumeno_editorshot OUTPUT_FOLDER
        Paints the editor, as the processor's createEditor makes it, in each state below at
        50, 100 and 150 % into OUTPUT_FOLDER/<state>@<percent>.png. Headless: no display.
        The user folders point into a temporary folder, so no setting or preset is read or
        written.

    lumeno_editorshot --compare FOLDER_A FOLDER_B
        Compares the PNG files of the same names pixel by pixel; prints each that differs
        (with the count of differing pixels) or is missing, and exits with 1 if any did. */
namespace
{
using Wrapper = ResizableEditor<LumenoAudioProcessorEditor>;

struct State
{
    const char* name;
    std::function<void (LumenoAudioProcessorEditor&, LumenoAudioProcessor&)> apply;
};

/** Keeps the message boxes that would open windows of their own: the pictures are the
    editor's alone. */
struct NoWindows : MessageBoxPresenter
{
    void show (const juce::MessageBoxOptions&) override {}
};

void set (juce::RangedAudioParameter* parameter, float plainValue)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Runs the message loop until the editor's fades and posted work are over: at least a few
    ticks of the refresh poller, then until the animator is idle. */
void settle()
{
    auto& mm = *juce::MessageManager::getInstance();

    for (int i = 0; i < 8; ++i)
        mm.runDispatchLoopUntil (20);

    for (int i = 0; i < 200 && juce::Desktop::getInstance().getAnimator().isAnimating(); ++i)
        mm.runDispatchLoopUntil (20);

    mm.runDispatchLoopUntil (50);
}

const std::vector<State>& getStates()
{
    using E = LumenoAudioProcessorEditor;
    using P = LumenoAudioProcessor;
    static const std::vector<State> states {
        { "default", [] (E&, P&) {} },
        { "set-scale-panel", [] (E& e, P&) { e.showPanel (&e.setScalePanel); } },
        { "key-detection-panel", [] (E& e, P&)
          {
              e.startKeyDetection();
              settle();
              e.keyboardNotes[0]->addButton.triggerClick();
              e.keyboardNotes[4]->addButton.triggerClick();
          } },
        { "flats-e-flat-major", [] (E& e, P& p)
          {
              set (p.getHostParameters().paramScaleDisplayFlats, 1.0f);
              set (p.getHostParameters().paramScaleRoot, 3.0f);
              set (p.getHostParameters().paramScaleType, 0.0f);
              settle();
              e.showPanel (&e.setScalePanel);
          } },
        { "power-off", [] (E&, P& p) { set (p.getGlobalEnableParameter(), 0.0f); } },
        { "low-latency-linked", [] (E&, P& p)
          {
              set (p.getHostParameters().paramPitchShift, 5.0f);
              set (p.getHostParameters().paramFormantShift, 3.0f);
              set (p.getHostParameters().paramPitchShiftMode, 0.0f);
              set (p.getHostParameters().paramLinkPitchAndFormant, 1.0f);
          } },
        { "high-quality-shifted", [] (E& e, P& p)
          {
              set (p.getHostParameters().paramPitchShift, -7.0f);
              set (p.getHostParameters().paramFormantShift, 4.0f);
              set (p.getHostParameters().paramMix, 0.4f);
              set (p.getHostParameters().paramSpeed, 0.2f);
              set (p.getHostParameters().paramHumanize, -0.5f);
              e.fineShiftButton.triggerClick();
          } },
        { "realtime", [] (E&, P& p) { set (p.getHostParameters().paramPitchShiftMode, 2.0f); } },
        { "modules-off", [] (E&, P& p)
          {
              set (p.getHostParameters().paramPitchCorrectionOn, 0.0f);
              set (p.getHostParameters().paramPitchShiftOn, 0.0f);
          } },
        { "credit-screen", [] (E& e, P&) { e.pluginLogoButton.triggerClick(); } },
        { "credit-screen-message", [] (E& e, P&)
          {
              // No guide lies where the guide button looks, and it says so. The path it names
              // is a fixed one, so that the picture is the same on every run.
              static NoWindows noWindows;
              e.messageBoxes = &noWindows;
              e.pluginLogoButton.triggerClick();
              settle();
              const auto dataDirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
              setenv ("XDG_DATA_DIRS", "/nonexistent/editorshot/share", 1);
              e.creditPdfButton.triggerClick();
              settle();   // the click comes through the message loop
              setenv ("XDG_DATA_DIRS", dataDirs.toRawUTF8(), 1);
          } },
        { "preset-browser", [] (E& e, P&) { e.presetBrowser->open(); } },
        { "save-dialog", [] (E& e, P&) { e.presetSaveButton.triggerClick(); } },
        { "group-2", [] (E& e, P&) { e.groupButton[1].triggerClick(); } },
        { "tooltip-shown", [] (E& e, P&) { e.tooltips[0]->show(); } },
        { "value-editor-shown", [] (E& e, P&) { e.speedKnob.getValueEditor()->show(); } },
        { "power-on-during-its-fade", [] (E&, P& p)
          {
              set (p.getGlobalEnableParameter(), 0.0f);
              set (p.getGlobalEnableParameter(), 1.0f);
          } },
    };
    return states;
}

int shoot (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "editorshot: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& state : getStates())
    {
        auto processor = std::make_unique<LumenoAudioProcessor>();
        processor->init();
        std::unique_ptr<Wrapper> wrapper (dynamic_cast<Wrapper*> (processor->createEditor()));

        if (wrapper == nullptr)
        {
            std::cerr << "editorshot: the processor made no product editor\n";
            return 1;
        }

        auto& editor = wrapper->getContent();
        settle();
        state.apply (editor, *processor);
        settle();

        for (const auto percent : { 50, 100, 150 })
        {
            const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, (float) percent / 100.0f);
            const auto file = folder.getChildFile (juce::String (state.name) + "@" + juce::String (percent) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;

            if (! out.openedOk() || ! png.writeImageToStream (image, out))
            {
                std::cerr << "editorshot: cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
        }

        wrapper.reset();
        settle();
        processor.reset();
        settle();
        std::cout << "editorshot: " << state.name << "\n";
    }

    return 0;
}

int compare (const juce::File& a, const juce::File& b)
{
    int failures = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (a, false, "*.png"))
    {
        const auto other = b.getChildFile (entry.getFile().getFileName());
        const auto imageA = juce::ImageFileFormat::loadFrom (entry.getFile());
        const auto imageB = juce::ImageFileFormat::loadFrom (other);

        if (! imageB.isValid() || imageA.getBounds() != imageB.getBounds())
        {
            std::cout << "missing or of another size: " << other.getFullPathName() << "\n";
            ++failures;
            continue;
        }

        int differing = 0;

        for (int y = 0; y < imageA.getHeight(); ++y)
            for (int x = 0; x < imageA.getWidth(); ++x)
                if (imageA.getPixelAt (x, y).getARGB() != imageB.getPixelAt (x, y).getARGB())
                    ++differing;

        if (differing > 0)
        {
            std::cout << "differs in " << differing << " pixels: " << entry.getFile().getFileName() << "\n";
            ++failures;
        }
    }

    std::cout << (failures == 0 ? "identical\n" : "") ;
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (argc == 4 && juce::String (argv[1]) == "--compare")
        return compare (cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));

    if (argc != 2)
    {
        std::cerr << "usage: lumeno_editorshot OUTPUT_FOLDER | --compare FOLDER_A FOLDER_B\n";
        return 2;
    }

    // Nothing of the user's: settings, presets and the trash live in a folder of our own.
    const auto folders = juce::File::createTempFile ("editorshot-folders");
    folders.createDirectory();

    for (const auto& [name, sub] : { std::pair { "XDG_DATA_HOME", "user-data" }, { "XDG_CONFIG_HOME", "user-config" },
                                     { "XDG_DATA_DIRS", "system-data" } })
        setenv (name, folders.getChildFile (sub).getFullPathName().toRawUTF8(), 1);

    const auto result = shoot (cwd.getChildFile (argv[1]));
    folders.deleteRecursively();
    return result;
}
