#pragma once

#include "processor/LumenoAudioProcessor.h"
#include "ui/OrvoAudioProcessorEditor.h"

/*  The product's editor, on the framework's frame: for now the frame itself at 1094 x 700
    with its header, background, overlays and credit screen, laid out by the product's
    generated layout step. Built only through LumenoAudioProcessor::createEditor, inside a
    ResizableEditor. Message thread only.
*/
class LumenoAudioProcessorEditor : public OrvoAudioProcessorEditor
{
public:
    explicit LumenoAudioProcessorEditor (LumenoAudioProcessor& processorToEdit);
    ~LumenoAudioProcessorEditor() override;

    void initUI_pregen() override {}

    /** The generated layout: names, skins, places and shows every component in the
        1094 x 700 space, in z-order, and creates the tooltips. */
    void initUI_gen() override;

    void initUI_postgen() override {}

    LumenoAudioProcessor& lumenoProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoAudioProcessorEditor)
};
