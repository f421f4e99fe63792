#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Where the toolkit's pop-ups send the message boxes they show (a failed save, a failed
    deletion). Going through this one small interface lets a test record the boxes instead of
    opening real windows, and lets an owner route them elsewhere.

    The default presenter opens an asynchronous juce::AlertWindow whose button only closes
    it. Message thread.
*/
class MessageBoxPresenter
{
public:
    virtual ~MessageBoxPresenter() = default;

    /** Shows the box and returns at once; nothing waits for an answer. */
    virtual void show (const juce::MessageBoxOptions& options) = 0;

    /** The box of a failed operation: title "Error", the message, one "OK" button, the
        default icon. */
    static juce::MessageBoxOptions makeErrorBox (const juce::String& message);

    /** The process-wide presenter that opens real alert windows. */
    static MessageBoxPresenter& getDefault();
};
