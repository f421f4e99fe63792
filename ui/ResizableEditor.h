#pragma once

#include "presets/SettingsFile.h"
#include "ui/ComponentWithControlParameter.h"
#include "ui/GraphicsResource.h"
#include "ui/PicturesShown.h"
#include "ui/UiScaleSetting.h"
#include "ui/WindowOnScreen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

/*  The editor that the host sees: a thin juce::AudioProcessorEditor around the product editor
    (EditorType, an OrvoAudioProcessorEditor), which it scales uniformly to the window, with
    the aspect ratio of the product editor's unscaled size kept.

    The size follows "uiScale" of the shared settings file (UiScaleSetting), in every open
    editor at once: one of the five sizes fixes the window at that percentage of the unscaled
    size, and neither the host nor the user can resize it; the free size lets both resize it,
    within 50 to 200 percent of the unscaled size. The product editor keeps its unscaled
    bounds; only its transform changes. When the product editor resizes itself, its new size
    becomes the unscaled size.

    The Standalone's window (JUCE's) takes the wrapper's size; when a new scale or a new
    unscaled size would put part of it beyond the user area of its display, the wrapper moves
    that window onto the display (WindowOnScreen). In a host the window is the host's, which
    hears of the new size and places its window itself.

    Once the product editor is built, and whenever the scale changes, the wrapper has the
    pictures that it shows decoded ahead at the pixel scale they will be drawn at, so that
    the first paint at a new scale does not wait for all of them on the message thread.

    The host owns the wrapper and deletes it before the processor; the wrapper stops the
    product editor's listening before deleting it. Message thread only.
*/
template <typename EditorType>
class ResizableEditor : public juce::AudioProcessorEditor,
                        public juce::ChangeListener,
                        public juce::ComponentListener
{
public:
    /** A wrapper around a new EditorType for the processor, with the editor's creation
        sequence run: what the processor's createEditor returns. */
    template <typename ProcessorType>
    static ResizableEditor* create (ProcessorType& processorToEdit)
    {
        auto wrapper = std::make_unique<ResizableEditor> (processorToEdit);
        wrapper->content->runCreationSequence();
        wrapper->decodeShownPicturesAhead();
        return wrapper.release();
    }

    /** Wraps a new EditorType for the processor (its creation sequence not yet run), takes
        its size as the unscaled size, applies the stored size and starts following the
        settings file and the editor's size. */
    template <typename ProcessorType>
    explicit ResizableEditor (ProcessorType& processorToEdit)
        : juce::AudioProcessorEditor (processorToEdit),
          content (std::make_unique<EditorType> (processorToEdit))
    {
        addAndMakeVisible (*content);
        unscaledBounds = content->getLocalBounds();
        updateConstrainer();
        setConstrainer (&constrainer);
        scale = 1.0f;
        setSize (unscaledBounds.getWidth(), unscaledBounds.getHeight());
        applyUiScale();

        if (auto* settings = SettingsFile::getInstance())
            settings->addChangeListener (this);

        content->addComponentListener (this);
    }

    ~ResizableEditor() override
    {
        if (auto* settings = SettingsFile::getInstanceWithoutCreating())
            settings->removeChangeListener (this);

        content->removeComponentListener (this);
        // Nothing may reach the product editor once its destructor has begun.
        content->stopListening();
        content.reset();
    }

    /** Applies "uiScale": a fixed size, or the free size. */
    void applyUiScale()
    {
        const auto percent = UiScaleSetting::read (SettingsFile::getInstanceWithoutCreating());

        if (percent == UiScaleSetting::freeSize)
        {
            // The size stays as it is; the host and the corner may change it from now on.
            setResizable (true, true);
            return;
        }

        setResizable (false, false);
        scale = (float) percent / 100.0f;
        resizeKeepingWindowOnScreen (scaled (unscaledBounds.getWidth()), scaled (unscaledBounds.getHeight()));
    }

    void paint (juce::Graphics&) override {}

    void resized() override
    {
        if (unscaledBounds.isEmpty())
            return;

        const auto s = juce::jmin ((float) getWidth() / (float) unscaledBounds.getWidth(),
                                   (float) getHeight() / (float) unscaledBounds.getHeight());

        // A window of no size (a host may ask for one) keeps the last usable transform.
        if (s > 0.0f && std::isfinite (s))
        {
            content->setTransform (juce::AffineTransform::scale (s));
            decodeShownPicturesAhead();
        }
    }

    /** Has the pictures that the product editor shows decoded on worker threads at the pixel
        scale of its next paint: its own scale times that of the display (the primary one
        while no window is open) and the desktop's. */
    void decodeShownPicturesAhead()
    {
        auto& desktop = juce::Desktop::getInstance();
        auto displayScale = 1.0;

        if (auto* peer = getPeer())
            displayScale = peer->getPlatformScaleFactor();
        else if (auto* display = desktop.getDisplays().getPrimaryDisplay())
            displayScale = display->scale;

        const auto contentScale = std::sqrt (std::abs (content->getTransform().getDeterminant()));
        GraphicsResource::getInstance()->decodeAhead (picturesShownBy (*content),
                                                      contentScale * desktop.getGlobalScaleFactor() * (float) displayScale);
    }

    int getControlParameterIndex (juce::Component& component) override
    {
        if (auto* control = dynamic_cast<ComponentWithControlParameter*> (&component))
            if (auto* parameter = control->getControlParameter())
                return parameter->getParameterIndex();

        return -1;
    }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        if (source != nullptr && source == SettingsFile::getInstanceWithoutCreating())
            applyUiScale();
    }

    void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
    {
        if (&component != content.get() || ! wasResized)
            return;

        unscaledBounds = content->getLocalBounds();
        updateConstrainer();
        setConstrainer (&constrainer);
        resizeKeepingWindowOnScreen (scaled (unscaledBounds.getWidth()), scaled (unscaledBounds.getHeight()));
    }

    EditorType& getContent() const noexcept { return *content; }
    juce::Rectangle<int> getUnscaledBounds() const noexcept { return unscaledBounds; }
    float getScale() const noexcept { return scale; }

private:
    int scaled (int length) const { return juce::roundToInt ((float) length * scale); }

    /** The program's own window that holds the wrapper: the Standalone's, a window of JUCE's
        that resizes itself to its content. Null in a host. */
    juce::Component* findOwnWindow()
    {
        if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
            return nullptr;

        auto* top = getTopLevelComponent();
        const auto isWindow = top != this && top->isOnDesktop() && dynamic_cast<juce::ResizableWindow*> (top) != nullptr;
        return isWindow ? top : nullptr;
    }

    void resizeKeepingWindowOnScreen (int width, int height)
    {
        auto* window = findOwnWindow();
        const auto before = window != nullptr ? WindowOnScreen::outerBounds (*window) : juce::Rectangle<int>();

        setSize (width, height);

        // The window grows from its top-left corner, which may push its far edges off screen.
        if (window != nullptr && WindowOnScreen::outerBounds (*window).withZeroOrigin() != before.withZeroOrigin())
            WindowOnScreen::keepWithinDisplay (*window, before);
    }

    /** The aspect ratio of the unscaled size, and the limits of the free size around it. */
    void updateConstrainer()
    {
        const auto width = unscaledBounds.getWidth(), height = unscaledBounds.getHeight();
        constrainer.setFixedAspectRatio (width > 0 && height > 0 ? (double) width / (double) height : 0.0);

        const auto limit = [] (int length, float factor) { return juce::jmax (1, juce::roundToInt ((float) length * factor)); };
        constrainer.setSizeLimits (limit (width, UiScaleSetting::minimumFreeScale), limit (height, UiScaleSetting::minimumFreeScale),
                                   limit (width, UiScaleSetting::maximumFreeScale), limit (height, UiScaleSetting::maximumFreeScale));
    }

    std::unique_ptr<EditorType> content;
    juce::Rectangle<int> unscaledBounds;
    float scale = 1.0f;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizableEditor)
};
