#pragma once

#include <array>
#include <cstddef>

/*  The product editor's layout, in one table: for every component that has a fixed place,
    its name, its parent, its place and size, its picture, whether it shows once laid out,
    and its stacking order. The editor's generated layout, the centre panels' own layouts,
    the keys, the art tool (which draws each picture at the size given here) and the tests
    all read it; no other file holds a place of the editor.

    Coordinates are integers in the 1094 x 700 space of the "background" picture; the
    interface sizes scale the editor as a whole and never touch them. A size is one frame of
    the row's picture at single resolution, which the picture's setter gives the component
    (the art tool draws the frame at this size; a test holds the art to it), or an explicit
    size for a row without a picture.

    Plain constexpr data that depends on nothing: tools/artgen, which links no product code,
    includes it too.
*/
namespace LayoutTable
{
struct Place
{
    int x, y, width, height;

    constexpr int getRight() const noexcept { return x + width; }
    constexpr int getBottom() const noexcept { return y + height; }
    constexpr Place movedBy (int dx, int dy) const noexcept { return { x + dx, y + dy, width, height }; }

    constexpr bool operator== (const Place& o) const noexcept
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }

    constexpr bool operator!= (const Place& o) const noexcept { return ! operator== (o); }
};

//==============================================================================
/** The editor's members (the frame's and the product's) that the layout places or points at.
    An array member's element is given beside it. */
enum class EditorMember
{
    backgroundImage, creditScreenBackground, shiftGlow, pluginLogoButton, undoButton, redoButton, presetName,
    presetPrevButton, presetNextButton, presetSaveButton, tooltipToggleButton, bypassButton,
    tuneModuleBypassButton, tuneModuleHeader, pitchReferenceValue, shiftDivider, shiftModeButton,
    shiftModuleHeader, shiftModuleBypassButton, formantDisplay, strengthKnob, humanizeKnob, speedKnob,
    pitchShiftKnob, formantKnob, formantLinkButton, fineShiftButton, mixKnob, groupButton, creditPdfButton,
    creditUpdateButton, creditSupportButton, creditVersionLabel, uiScaleButtons, creditCloseButton, bypassImage,
    glareImage,

    // Not rows of the editor's layout: the knobs' value labels (placed by initUI_postgen over
    // their knobs), the tune display's key-detection button (placed by the display) and the
    // pop-ups (placed whole-size).
    pitchShiftValue, formantValue, mixValue, vantrelKeyButton, presetBrowser, deletePresetDialog, savePresetDialog
};

/** An editor member, with its element when it is an array. */
struct Member
{
    EditorMember member;
    int element = 0;
};

enum class Parent
{
    editor,
    creditScreen   // the frame's credit screen, which initCreditScreen adds to the editor later
};

/** Where a row sits on screen, and so which step of the layout places it. */
enum class Area
{
    pictures,     // the whole-size pictures: the background below everything, the power-off veil and the glare above
    header,
    tuneModule,
    keyboard,     // the reference pitch above the keys; the keys' parts are keyParts below
    shiftModule,
    footer,       // the mode row and the instance-group buttons
    creditScreen
};

struct EditorRow
{
    Area area;
    int order;             // creation order, counted with the keys' parts (15 to 86): within one parent
                           // a row of a higher order lies above one of a lower
    Member member;
    const char* name;      // the component's name
    Parent parent;
    const char* picture;   // sprite or image; null: none, the place gives the size
    Place place;
    bool shown;
};

/** The rows outside the keyboard, by area. */
inline constexpr EditorRow editorRows[] {
    // The whole-size pictures.
    { Area::pictures, 1,   { EditorMember::backgroundImage },  "backgroundImage", Parent::editor, "background",     { 0, 0, 1094, 700 }, true },
    { Area::pictures, 118, { EditorMember::bypassImage },      "bypassImage",     Parent::editor, "bypass-overlay", { 2, 78, 1090, 620 }, true },
    { Area::pictures, 119, { EditorMember::glareImage },       "glareImage",      Parent::editor, "glare",          { 0, 0, 1094, 700 }, true },

    // The header.
    { Area::header, 4,  { EditorMember::pluginLogoButton },    "pluginLogoButton",    Parent::editor, "plugin-logo",        { 5, 13, 114, 53 }, true },
    { Area::header, 5,  { EditorMember::undoButton },          "undoButton",          Parent::editor, "undo-button",        { 228, 19, 41, 40 }, true },
    { Area::header, 6,  { EditorMember::redoButton },          "redoButton",          Parent::editor, "redo-button",        { 268, 19, 41, 40 }, true },
    { Area::header, 7,  { EditorMember::presetName },          "presetName",          Parent::editor, nullptr,              { 402, 17, 205, 42 }, true },
    { Area::header, 8,  { EditorMember::presetPrevButton },    "presetPrevButton",    Parent::editor, "prev-preset-button", { 607, 18, 43, 42 }, true },
    { Area::header, 9,  { EditorMember::presetNextButton },    "presetNextButton",    Parent::editor, "next-preset-button", { 649, 18, 42, 42 }, true },
    { Area::header, 10, { EditorMember::presetSaveButton },    "presetSaveButton",    Parent::editor, "save-button",        { 701, 19, 40, 40 }, true },
    { Area::header, 11, { EditorMember::tooltipToggleButton }, "tooltipToggleButton", Parent::editor, "tooltip-button",     { 942, 19, 40, 40 }, true },
    { Area::header, 12, { EditorMember::bypassButton },        "bypassButton",        Parent::editor, "bypass-button",      { 994, 19, 82, 40 }, true },

    // The tune module (its centre panels lay out their own parts: tuneDisplayRows and after).
    { Area::tuneModule, 13, { EditorMember::tuneModuleBypassButton }, "tuneModuleBypassButton", Parent::editor, "power-button",    { 3, 79, 42, 43 }, true },
    { Area::tuneModule, 14, { EditorMember::tuneModuleHeader },       "tuneModuleHeader",       Parent::editor, "tune-header",     { 78, 83, 104, 36 }, true },
    { Area::tuneModule, 96, { EditorMember::strengthKnob },           "strengthKnob",           Parent::editor, "strength-knob",   { 378, 470, 135, 135 }, true },
    { Area::tuneModule, 97, { EditorMember::humanizeKnob },           "humanizeKnob",           Parent::editor, "sustain-knob",    { 261, 385, 95, 95 }, true },
    { Area::tuneModule, 98, { EditorMember::speedKnob },              "speedKnob",              Parent::editor, "transition-knob", { 37, 412, 177, 177 }, true },

    // The keyboard.
    { Area::keyboard, 87, { EditorMember::pitchReferenceValue }, "pitchReferenceValue", Parent::editor, nullptr, { 785, 93, 45, 15 }, true },

    // The shift module.
    { Area::shiftModule, 3,   { EditorMember::shiftGlow },               "shiftGlow",               Parent::editor, "shift-glow",      { 850, 90, 229, 229 }, true },
    { Area::shiftModule, 93,  { EditorMember::shiftModuleHeader },       "shiftModuleHeader",       Parent::editor, "shift-header",    { 914, 83, 104, 36 }, true },
    { Area::shiftModule, 94,  { EditorMember::shiftModuleBypassButton }, "shiftModuleBypassButton", Parent::editor, "power-button",    { 1049, 79, 42, 43 }, true },
    { Area::shiftModule, 95,  { EditorMember::formantDisplay },          "formantDisplay",          Parent::editor, "formant-display", { 927, 135, 75, 150 }, true },
    { Area::shiftModule, 99,  { EditorMember::pitchShiftKnob },          "pitchShiftKnob",          Parent::editor, "knob-lg",         { 881, 413, 177, 177 }, true },
    { Area::shiftModule, 100, { EditorMember::formantKnob },             "formantKnob",             Parent::editor, "knob-md",         { 581, 470, 135, 135 }, true },
    { Area::shiftModule, 101, { EditorMember::formantLinkButton },       "formantLinkButton",       Parent::editor, "link-button",     { 689, 609, 23, 23 }, true },
    { Area::shiftModule, 102, { EditorMember::fineShiftButton },         "fineShiftButton",         Parent::editor, "fine-button",     { 999, 596, 23, 23 }, true },
    { Area::shiftModule, 103, { EditorMember::mixKnob },                 "mixKnob",                 Parent::editor, "knob-sm",         { 739, 385, 95, 95 }, true },

    // The footer: the mode row reads realtime, low latency, high quality from the left.
    { Area::footer, 88,  { EditorMember::shiftDivider, 0 },    "shiftDivider[0]",    Parent::editor, "divider-shift",  { 1041, 670, 5, 11 }, true },
    { Area::footer, 89,  { EditorMember::shiftModeButton, 0 }, "shiftModeButton[0]", Parent::editor, "low-latency",    { 952, 669, 84, 14 }, true },
    { Area::footer, 90,  { EditorMember::shiftModeButton, 1 }, "shiftModeButton[1]", Parent::editor, "hq",             { 1051, 669, 22, 14 }, true },
    { Area::footer, 91,  { EditorMember::shiftModeButton, 2 }, "shiftModeButton[2]", Parent::editor, "realtime",       { 880, 669, 56, 14 }, true },
    { Area::footer, 92,  { EditorMember::shiftDivider, 1 },    "shiftDivider[1]",    Parent::editor, "divider-shift",  { 942, 670, 5, 11 }, true },
    { Area::footer, 104, { EditorMember::groupButton, 0 },     "groupButton[0]",     Parent::editor, "group-button-1", { 76, 658, 35, 35 }, true },
    { Area::footer, 105, { EditorMember::groupButton, 1 },     "groupButton[1]",     Parent::editor, "group-button-2", { 111, 658, 35, 35 }, true },
    { Area::footer, 106, { EditorMember::groupButton, 2 },     "groupButton[2]",     Parent::editor, "group-button-3", { 146, 658, 35, 35 }, true },
    { Area::footer, 107, { EditorMember::groupButton, 3 },     "groupButton[3]",     Parent::editor, "group-button-4", { 181, 658, 35, 35 }, true },

    // The credit screen (the frame renames the size buttons and pads them; Part of its own).
    { Area::creditScreen, 2,   { EditorMember::creditScreenBackground }, "creditScreenBackground", Parent::creditScreen, "credit-screen",    { 0, 0, 1094, 700 }, true },
    { Area::creditScreen, 108, { EditorMember::creditPdfButton },        "creditPdfButton",        Parent::creditScreen, "pdf-button",       { 207, 545, 141, 35 }, true },
    { Area::creditScreen, 109, { EditorMember::creditUpdateButton },     "creditUpdateButton",     Parent::creditScreen, "update-button",    { 449, 545, 198, 35 }, true },
    { Area::creditScreen, 110, { EditorMember::creditSupportButton },    "creditSupportButton",    Parent::creditScreen, "support-button",   { 726, 545, 158, 35 }, true },
    { Area::creditScreen, 111, { EditorMember::creditVersionLabel },     "creditVersionLabel",     Parent::creditScreen, nullptr,            { 0, 241, 1094, 32 }, true },
    { Area::creditScreen, 112, { EditorMember::uiScaleButtons, 0 },      "uiScaleButtons[0]",      Parent::creditScreen, "gui-size-xs",      { 425, 30, 13, 16 }, true },
    { Area::creditScreen, 113, { EditorMember::uiScaleButtons, 1 },      "uiScaleButtons[1]",      Parent::creditScreen, "gui-size-s",       { 478, 30, 7, 16 }, true },
    { Area::creditScreen, 114, { EditorMember::uiScaleButtons, 2 },      "uiScaleButtons[2]",      Parent::creditScreen, "gui-size-default", { 525, 30, 44, 16 }, true },
    { Area::creditScreen, 115, { EditorMember::uiScaleButtons, 3 },      "uiScaleButtons[3]",      Parent::creditScreen, "gui-size-l",       { 609, 30, 6, 16 }, true },
    { Area::creditScreen, 116, { EditorMember::uiScaleButtons, 4 },      "uiScaleButtons[4]",      Parent::creditScreen, "gui-size-xl",      { 655, 30, 12, 16 }, true },
    { Area::creditScreen, 117, { EditorMember::creditCloseButton },      "creditCloseButton",      Parent::creditScreen, "close-button",     { 19, 30, 17, 17 }, true },
};

/** The row of an editor member; a member without one is a mistake the compiler reports. */
constexpr const EditorRow& rowOf (Member m)
{
    for (const auto& row : editorRows)
        if (row.member.member == m.member && row.member.element == m.element)
            return row;

    throw "the member has no row";
}

constexpr Place placeOf (Member m) { return rowOf (m).place; }

/** The editor's size: the background's. */
inline constexpr int editorWidth = placeOf ({ EditorMember::backgroundImage }).width;
inline constexpr int editorHeight = placeOf ({ EditorMember::backgroundImage }).height;

/** Where the pointer opens the set-scale panel over the tune display, and where it keeps it
    open; editor coordinates. The layout sets them after the tune module's rows. */
inline constexpr Place tuneDisplayHoverArea { 80, 160, 96, 96 };
inline constexpr Place setScalePanelHoverArea { 43, 120, 172, 210 };

//==============================================================================
/** The keyboard: twelve keys, C to B, each of six parts placed at the key's anchor plus the
    part's offset, in editor coordinates (the key fits itself around them afterwards). */
enum class KeyColour
{
    white,
    black
};

struct Key
{
    int anchorX;
    KeyColour colour;
    const char* labelSprite;
};

inline constexpr int whiteKeyAnchorY = 200;
inline constexpr int blackKeyAnchorY = 118;

inline constexpr std::array<Key, 12> keys {{
    { 257, KeyColour::white, "key-label-c" },
    { 297, KeyColour::black, "key-label-c-sharp" },
    { 336, KeyColour::white, "key-label-d" },
    { 375, KeyColour::black, "key-label-d-sharp" },
    { 415, KeyColour::white, "key-label-e" },
    { 494, KeyColour::white, "key-label-f" },
    { 534, KeyColour::black, "key-label-f-sharp" },
    { 573, KeyColour::white, "key-label-g" },
    { 612, KeyColour::black, "key-label-g-sharp" },
    { 652, KeyColour::white, "key-label-a" },
    { 692, KeyColour::black, "key-label-a-sharp" },
    { 731, KeyColour::white, "key-label-b" },
}};

constexpr bool isBlackKey (int key) { return keys[(size_t) key].colour == KeyColour::black; }

constexpr int keyAnchorY (int key) { return isBlackKey (key) ? blackKeyAnchorY : whiteKeyAnchorY; }

/** A key's pictures keep this margin around the pad for the current note's glow; the key
    takes the mouse only inside its background less the margin on every side. */
inline constexpr int keyPadMargin = 17;

enum class KeyPart
{
    background, label, addButton, removeButton, playButton, currentOverlay
};

struct KeyPartLook
{
    const char* sprite;   // null: the key's label sprite
    Place offset;         // from the key's anchor, with one frame's size
};

struct KeyPartRow
{
    KeyPart part;
    const char* member;   // "keyboardNotes[i]->" and this name the part
    KeyPartLook white, black;
};

/** In creation order, which is each key's stacking from the bottom. The parts are created part
    by part across the keys: the twelve backgrounds (orders 15 to 26), the labels (27 to 38) and
    so on to the overlays (75 to 86). */
inline constexpr std::array<KeyPartRow, 6> keyParts {{
    { KeyPart::background,     "background",     { "white-key-bg", { 0, 0, 105, 143 } },      { "black-key-bg", { 0, 0, 105, 106 } } },
    { KeyPart::label,          "label",          { nullptr, { 19, 59, 69, 24 } },             { nullptr, { 18, 42, 69, 24 } } },
    { KeyPart::addButton,      "addButton",      { "white-key-add", { 52, 71, 36, 55 } },     { "black-key-add", { 52, 52, 36, 37 } } },
    { KeyPart::removeButton,   "removeButton",   { "white-key-remove", { 17, 71, 36, 55 } },  { "black-key-remove", { 17, 52, 36, 37 } } },
    { KeyPart::playButton,     "playButton",     { "white-key-speaker", { 18, 17, 69, 55 } }, { "black-key-speaker", { 18, 17, 69, 36 } } },
    { KeyPart::currentOverlay, "currentOverlay", { "white-key-current", { 0, 0, 105, 143 } }, { "black-key-current", { 0, 0, 105, 106 } } },
}};

constexpr const KeyPartLook& keyPartLook (int key, KeyPart part)
{
    const auto& row = keyParts[(size_t) part];
    return isBlackKey (key) ? row.black : row.white;
}

constexpr const char* keyPartSprite (int key, KeyPart part)
{
    const auto* sprite = keyPartLook (key, part).sprite;
    return sprite != nullptr ? sprite : keys[(size_t) key].labelSprite;
}

/** A part's place in editor coordinates. */
constexpr Place keyPartPlace (int key, KeyPart part)
{
    return keyPartLook (key, part).offset.movedBy (keys[(size_t) key].anchorX, keyAnchorY (key));
}

constexpr int keyPartOrder (int key, KeyPart part) { return 15 + 12 * (int) part + key; }

//==============================================================================
/** The knobs' value editors, after the rows: each knob creates its own, sized by the image,
    with its top-left at the place's; the text box sits inside (valueEditorTextBox). */
struct ValueEditorRow
{
    EditorMember knob;
    const char* image;
    Place place;
};

inline constexpr ValueEditorRow valueEditors[] {
    { EditorMember::speedKnob,    "value-editor-ms", { 94, 382, 63, 33 } },
    { EditorMember::humanizeKnob, "value-editor",    { 285, 353, 51, 32 } },
    { EditorMember::strengthKnob, "value-editor",    { 421, 438, 51, 32 } },
};

/** The text box inside a value editor of the given width, in the value editor's coordinates. */
constexpr Place valueEditorTextBox (int valueEditorWidth)
{
    return { 4, 1, valueEditorWidth - 10 > 0 ? valueEditorWidth - 10 : 0, 18 };
}

//==============================================================================
/** The knobs' value labels, which the editor's initUI_postgen centres over their knobs, in
    its order. */
struct ValueLabelRow
{
    EditorMember knob;
    EditorMember label;
    int textHeight;
};

inline constexpr ValueLabelRow valueLabels[] {
    { EditorMember::pitchShiftKnob, EditorMember::pitchShiftValue, 32 },
    { EditorMember::formantKnob,    EditorMember::formantValue,    24 },
    { EditorMember::mixKnob,        EditorMember::mixValue,        14 },
};

/** The row of a value label. */
constexpr const ValueLabelRow& valueLabelOf (EditorMember label)
{
    for (const auto& row : valueLabels)
        if (row.label == label)
            return row;

    throw "the member is no value label";
}

/** A value label's place over a knob at `knob`: half the knob's width, the text's height and
    4 more, centred (integer division, as the editor divides). */
constexpr Place valueLabelPlace (Place knob, int textHeight)
{
    return { knob.x + (knob.width - knob.width / 2) / 2, knob.y + (knob.height - textHeight - 4) / 2, knob.width / 2,
             textHeight + 4 };
}

//==============================================================================
/** The tooltips, hidden, after the value editors and in this order. One tooltip serves all
    its targets, attached in the order given. */
struct TooltipRow
{
    const char* image;
    Place place;
    std::array<Member, 4> targets;
    int numTargets;
};

inline constexpr TooltipRow tooltips[] {
    { "tooltip-tune-bypass",  { 3, 111, 353, 107 },  { { { EditorMember::tuneModuleBypassButton } } }, 1 },
    { "tooltip-shift-bypass", { 765, 111, 327, 107 }, { { { EditorMember::shiftModuleBypassButton } } }, 1 },
    { "tooltip-undo-redo",    { 191, 58, 278, 86 },   { { { EditorMember::undoButton }, { EditorMember::redoButton } } }, 2 },
    { "tooltip-preset",       { 411, 58, 284, 197 },
      { { { EditorMember::presetPrevButton }, { EditorMember::presetNextButton }, { EditorMember::presetName } } }, 3 },
    { "tooltip-save-new",     { 617, 58, 257, 85 },   { { { EditorMember::presetSaveButton } } }, 1 },
    { "tooltip-toggle",       { 781, 58, 280, 105 },  { { { EditorMember::tooltipToggleButton } } }, 1 },
    { "tooltip-bypass",       { 863, 58, 222, 86 },   { { { EditorMember::bypassButton } } }, 1 },
    { "tooltip-pitch-ref",    { 516, 111, 327, 107 }, { { { EditorMember::pitchReferenceValue } } }, 1 },
    { "tooltip-vantrel-key",  { 103, 331, 353, 118 }, { { { EditorMember::vantrelKeyButton } } }, 1 },
    { "tooltip-low latency",  { 726, 516, 357, 143 },   // the resource's own name, with a space
      { { { EditorMember::shiftModeButton, 0 }, { EditorMember::shiftModeButton, 1 }, { EditorMember::shiftModeButton, 2 } } }, 3 },
    { "tooltip-sustain",      { 275, 475, 346, 118 }, { { { EditorMember::humanizeKnob } } }, 1 },
    { "tooltip-transition",   { 93, 582, 335, 118 },  { { { EditorMember::speedKnob } } }, 1 },
    { "tooltip-group",        { 13, 559, 335, 110 },
      { { { EditorMember::groupButton, 0 }, { EditorMember::groupButton, 1 }, { EditorMember::groupButton, 2 },
          { EditorMember::groupButton, 3 } } }, 4 },
    { "tooltip-strength",     { 412, 599, 361, 107 }, { { { EditorMember::strengthKnob } } }, 1 },
    { "tooltip-shift",        { 669, 582, 335, 107 }, { { { EditorMember::pitchShiftKnob }, { EditorMember::pitchShiftValue } } }, 2 },
    { "tooltip-formant",      { 336, 598, 354, 107 }, { { { EditorMember::formantKnob }, { EditorMember::formantValue } } }, 2 },
    { "tooltip-formant-link", { 386, 507, 354, 107 }, { { { EditorMember::formantLinkButton } } }, 1 },
    { "tooltip-shift-fine",   { 696, 493, 354, 107 }, { { { EditorMember::fineShiftButton } } }, 1 },
    { "tooltip-mix",          { 485, 473, 339, 107 }, { { { EditorMember::mixKnob }, { EditorMember::mixValue } } }, 2 },
};

//==============================================================================
/** The pop-ups, hidden and last: each covers the editor, its content panel at the place. */
struct PopUpRow
{
    EditorMember member;
    const char* name;
    Place panel;
};

inline constexpr PopUpRow popUps[] {
    { EditorMember::presetBrowser,      "*presetBrowser",      { 402, 70, 289, 417 } },
    { EditorMember::deletePresetDialog, "*deletePresetDialog", { 402, 70, 289, 144 } },
    { EditorMember::savePresetDialog,   "*savePresetDialog",   { 338, 70, 418, 200 } },
};

//==============================================================================
/** A row of a centre panel's own layout, in the panel's coordinates before it fits itself
    around its parts; laid out at the editor's origin, these are editor coordinates too. A
    panel's rows are in creation order, which is their stacking from the bottom; every part
    shows once laid out. */
template <typename Part>
struct PanelRow
{
    Part part;
    int element;           // the entry of a part that is an array, else 0
    const char* name;
    const char* sprite;
    Place place;
};

/** The tune display. Its note entries n + 12 are the flat names of the black keys; its scale
    entries are scale types (Major 0, Minor 1, Harmonic Minor 2, Major and Minor Pentatonic 3
    and 4, Chromatic 5, Custom 6). The key's names stand at x 0 until the display moves them to
    its centre line; a name's width is its word's, which the art measures. */
enum class TuneDisplayPart
{
    glow, vantrelKeyButton, setScaleLabel, noteSprites, scaleSprites
};

inline constexpr PanelRow<TuneDisplayPart> tuneDisplayRows[] {
    { TuneDisplayPart::glow,             0,  "glow",                             "display-glow",       { 14, 90, 230, 250 } },
    { TuneDisplayPart::vantrelKeyButton, 0,  "vantrelKeyButton",                 "vantrel-key-button", { 70, 305, 118, 26 } },
    { TuneDisplayPart::setScaleLabel,    0,  "setScaleLabel",                    "set-scale",          { 99, 226, 60, 14 } },
    { TuneDisplayPart::noteSprites,      20, "*noteSprites[8+12]",               "a-flat",             { 0, 175, 45, 44 } },
    { TuneDisplayPart::noteSprites,      9,  "*noteSprites[9]",                  "a",                  { 0, 175, 29, 44 } },
    { TuneDisplayPart::noteSprites,      10, "*noteSprites[10]",                 "a-sharp",            { 0, 175, 48, 44 } },
    { TuneDisplayPart::noteSprites,      22, "*noteSprites[10+12]",              "b-flat",             { 0, 175, 43, 44 } },
    { TuneDisplayPart::noteSprites,      11, "*noteSprites[11]",                 "b",                  { 0, 175, 27, 44 } },
    { TuneDisplayPart::noteSprites,      0,  "*noteSprites[0]",                  "c",                  { 0, 175, 30, 44 } },
    { TuneDisplayPart::noteSprites,      1,  "*noteSprites[1]",                  "c-sharp",            { 0, 175, 49, 44 } },
    { TuneDisplayPart::noteSprites,      13, "*noteSprites[1+12]",               "d-flat",             { 0, 175, 45, 44 } },
    { TuneDisplayPart::noteSprites,      2,  "*noteSprites[2]",                  "d",                  { 0, 175, 29, 44 } },
    { TuneDisplayPart::noteSprites,      3,  "*noteSprites[3]",                  "d-sharp",            { 0, 175, 48, 44 } },
    { TuneDisplayPart::noteSprites,      15, "*noteSprites[3+12]",               "e-flat",             { 0, 175, 40, 44 } },
    { TuneDisplayPart::noteSprites,      4,  "*noteSprites[4]",                  "e",                  { 0, 175, 24, 44 } },
    { TuneDisplayPart::noteSprites,      5,  "*noteSprites[5]",                  "f",                  { 0, 175, 24, 44 } },
    { TuneDisplayPart::noteSprites,      6,  "*noteSprites[6]",                  "f-sharp",            { 0, 175, 43, 44 } },
    { TuneDisplayPart::noteSprites,      18, "*noteSprites[6+12]",               "g-flat",             { 0, 175, 47, 44 } },
    { TuneDisplayPart::noteSprites,      7,  "*noteSprites[7]",                  "g",                  { 0, 175, 30, 44 } },
    { TuneDisplayPart::noteSprites,      8,  "*noteSprites[8]",                  "g-sharp",            { 0, 175, 49, 44 } },
    { TuneDisplayPart::scaleSprites,     5,  "*scaleSprites[Scale::Chromatic]",       "chromatic",     { 0, 179, 115, 40 } },
    { TuneDisplayPart::scaleSprites,     6,  "*scaleSprites[Scale::Custom]",          "custom",        { 0, 179, 87, 40 } },
    { TuneDisplayPart::scaleSprites,     3,  "*scaleSprites[Scale::MajorPentatonic]", "maj-pent",      { 0, 179, 100, 40 } },
    { TuneDisplayPart::scaleSprites,     0,  "*scaleSprites[Scale::Major]",           "maj",           { 0, 179, 64, 40 } },
    { TuneDisplayPart::scaleSprites,     4,  "*scaleSprites[Scale::MinorPentatonic]", "min-pent",      { 0, 179, 99, 40 } },
    { TuneDisplayPart::scaleSprites,     1,  "*scaleSprites[Scale::Minor]",           "min",           { 0, 179, 63, 40 } },
    { TuneDisplayPart::scaleSprites,     2,  "*scaleSprites[Scale::HarmonicMinor]",   "harm",          { 0, 179, 127, 40 } },
};

/** The set-scale panel. The note buttons form a grid of three columns and four rows (A, A#,
    B; C, C#, D; D#, E, F; F#, G, G#), a black key's two names on one spot. The type buttons'
    left edges stand three to a row; each picture reaches to the next one's edge, and the last
    of a row as far past the grid's centre line (x 136) as the row's first starts before it,
    so both rows are centred on the grid. */
enum class SetScalePart
{
    dividers, flatButton, sharpButton, noteButtons, scaleButtons
};

inline constexpr PanelRow<SetScalePart> setScaleRows[] {
    { SetScalePart::dividers,     0,  "dividers",                              "set-scale-divider-lines", { 59, 124, 154, 196 } },
    { SetScalePart::flatButton,   0,  "flatButton",                            "flat-set",                { 155, 122, 30, 24 } },
    { SetScalePart::sharpButton,  0,  "sharpButton",                           "sharp-set",               { 85, 123, 30, 24 } },
    { SetScalePart::noteButtons,  20, "*noteButtons[8+12]",                    "a-flat-set",              { 166, 256, 52, 32 } },
    { SetScalePart::noteButtons,  9,  "*noteButtons[9]",                       "a-set",                   { 57, 154, 52, 32 } },
    { SetScalePart::noteButtons,  10, "*noteButtons[10]",                      "a-sharp-set",             { 112, 155, 52, 32 } },
    { SetScalePart::noteButtons,  22, "*noteButtons[10+12]",                   "b-flat-set",              { 112, 155, 52, 32 } },
    { SetScalePart::noteButtons,  11, "*noteButtons[11]",                      "b-set",                   { 166, 154, 52, 32 } },
    { SetScalePart::noteButtons,  0,  "*noteButtons[0]",                       "c-set",                   { 56, 188, 52, 32 } },
    { SetScalePart::noteButtons,  1,  "*noteButtons[1]",                       "c-sharp-set",             { 112, 189, 52, 32 } },
    { SetScalePart::noteButtons,  13, "*noteButtons[1+12]",                    "d-flat-set",              { 112, 189, 52, 32 } },
    { SetScalePart::noteButtons,  2,  "*noteButtons[2]",                       "d-set",                   { 166, 188, 52, 32 } },
    { SetScalePart::noteButtons,  3,  "*noteButtons[3]",                       "d-sharp-set",             { 58, 222, 52, 32 } },
    { SetScalePart::noteButtons,  15, "*noteButtons[3+12]",                    "e-flat-set",              { 57, 222, 52, 32 } },
    { SetScalePart::noteButtons,  4,  "*noteButtons[4]",                       "e-set",                   { 111, 221, 52, 32 } },
    { SetScalePart::noteButtons,  5,  "*noteButtons[5]",                       "f-set",                   { 165, 222, 52, 32 } },
    { SetScalePart::noteButtons,  6,  "*noteButtons[6]",                       "f-sharp-set",             { 58, 256, 52, 32 } },
    { SetScalePart::noteButtons,  18, "*noteButtons[6+12]",                    "g-flat-set",              { 57, 256, 52, 32 } },
    { SetScalePart::noteButtons,  7,  "*noteButtons[7]",                       "g-set",                   { 111, 256, 52, 32 } },
    { SetScalePart::noteButtons,  8,  "*noteButtons[8]",                       "g-sharp-set",             { 166, 256, 52, 32 } },
    { SetScalePart::scaleButtons, 5,  "*scaleButtons[Scale::Chromatic]",       "chromatic-set",           { 132, 291, 82, 18 } },
    { SetScalePart::scaleButtons, 3,  "*scaleButtons[Scale::MajorPentatonic]", "maj-pent-set",            { 87, 311, 68, 18 } },
    { SetScalePart::scaleButtons, 0,  "*scaleButtons[Scale::Major]",           "maj-set",                 { 58, 291, 38, 18 } },
    { SetScalePart::scaleButtons, 4,  "*scaleButtons[Scale::MinorPentatonic]", "min-pent-set",            { 155, 311, 73, 18 } },
    { SetScalePart::scaleButtons, 1,  "*scaleButtons[Scale::Minor]",           "min-set",                 { 96, 291, 36, 18 } },
    { SetScalePart::scaleButtons, 2,  "*scaleButtons[Scale::HarmonicMinor]",   "harm-set",                { 44, 311, 43, 18 } },
};

/** The key-detection panel. */
enum class VantrelKeyPart
{
    glow, cancelButton, lockButton, resetButton, logo, vantrelSlider, notesLabel
};

inline constexpr PanelRow<VantrelKeyPart> vantrelKeyRows[] {
    { VantrelKeyPart::glow,          0, "glow",          "vantrel-display-glow",   { 5, 80, 248, 260 } },
    { VantrelKeyPart::cancelButton,  0, "cancelButton",  "vantrel-cancel-button",  { 91, 300, 76, 22 } },
    { VantrelKeyPart::lockButton,    0, "lockButton",    "vantrel-lock-button",    { 121, 267, 98, 28 } },
    { VantrelKeyPart::resetButton,   0, "resetButton",   "vantrel-reset-button",   { 39, 268, 76, 26 } },
    { VantrelKeyPart::logo,          0, "logo",          "vantrel-logo-lg",        { 109, 138, 40, 40 } },
    { VantrelKeyPart::vantrelSlider, 0, "vantrelSlider", "vantrel-note-slider-bg", { 45, 216, 168, 20 } },
    { VantrelKeyPart::notesLabel,    0, "notesLabel",    "vantrel-notes-label",    { 111, 244, 36, 12 } },
};

template <typename Part, size_t numRows>
constexpr const PanelRow<Part>& panelRowOf (const PanelRow<Part> (&rows)[numRows], Part part, int element = 0)
{
    for (const auto& row : rows)
        if (row.part == part && row.element == element)
            return row;

    throw "the part has no row";
}

/** The tune display's centre line, on which it centres the key's name: the middle of the
    "set scale" label. */
constexpr int tuneDisplayCentreX()
{
    const auto label = panelRowOf (tuneDisplayRows, TuneDisplayPart::setScaleLabel).place;
    return label.x + label.width / 2;
}
} // namespace LayoutTable
