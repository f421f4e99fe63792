#pragma once

#include "resources/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  One line of the editor's header: the current preset's name, followed by " *" while the
    preset is modified. A name too wide for the text area (the bounds less textPadding) ends
    in an ellipsis, and room for " *" is always kept, modified or not, so the mark never
    pushes the name about. The line starts at the left of the text area, centred vertically.

    The line is laid out again at the first paint after a change or a resize. A mouse press
    calls onMouseDown (nothing happens when it is unset). Message thread only.
*/
class PresetName : public juce::Component
{
public:
    static constexpr const char* modifiedMark = " *";

    PresetName();

    void setText (const juce::String& newText);
    void setModified (bool modified);
    void setFont (const juce::Font& newFont);
    void setTextColour (juce::Colour newColour);
    void setTextPadding (juce::BorderSize<int> newPadding);

    const juce::String& getText() const noexcept { return text; }
    bool getModified() const noexcept { return isModified; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::BorderSize<int> getTextPadding() const noexcept { return textPadding; }

    /** The laid-out line, in component coordinates (rebuilt here first when stale). */
    const juce::GlyphArrangement& getGlyphs();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (const juce::MouseEvent&)> onMouseDown;

private:
    void invalidateLayout();
    void layOut();

    juce::String text;
    bool isModified = false;
    juce::Font font;
    juce::Colour textColour = palette::textMid;
    juce::BorderSize<int> textPadding { 0, 12, 0, 8 };
    juce::GlyphArrangement glyphs;
    bool needsLayout = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetName)
};
