#pragma once

#include <array>

class LumenoAudioProcessorEditor;

/*  The product editor's generated layout (its initUI_gen): every component of the editor,
    the frame's own included, named after the member that holds it, given its picture (which
    sizes it), moved to its fixed place in the 1094 x 700 space, shown and added to its
    parent in table order, which is the z-order; then the knobs' value editors and the
    tooltips, hidden. The centre panels and the value labels are placed later by the editor's
    initUI_postgen; the keys' parts are placed here, in editor coordinates.

    Runs once, on the message thread, during the editor's creation.
*/
namespace EditorLayout
{
/** Key parts: where each key hangs (its top-left in the editor) and, per part, the offset
    from it by white and black key. */
struct KeyPart
{
    const char* member;
    const char* whiteSprite;
    const char* blackSprite;   // null: the key's own label sprite
    int whiteX, whiteY, blackX, blackY;
};

inline constexpr std::array<int, 12> keyAnchorX { 257, 297, 336, 375, 415, 494, 534, 573, 612, 652, 692, 731 };
inline constexpr int whiteKeyY = 200, blackKeyY = 118;

inline constexpr std::array<const char*, 12> keyLabelSprites {
    "key-label-c", "key-label-c-sharp", "key-label-d", "key-label-d-sharp", "key-label-e", "key-label-f",
    "key-label-f-sharp", "key-label-g", "key-label-g-sharp", "key-label-a", "key-label-a-sharp", "key-label-b",
};

/** In creation order, which is each key's z-order from the bottom. */
inline constexpr std::array<KeyPart, 6> keyParts {{
    { "background", "white-key-bg", "black-key-bg", 0, 0, 0, 0 },
    { "label", nullptr, nullptr, 19, 59, 18, 42 },
    { "addButton", "white-key-add", "black-key-add", 52, 71, 52, 52 },
    { "removeButton", "white-key-remove", "black-key-remove", 17, 71, 17, 52 },
    { "playButton", "white-key-speaker", "black-key-speaker", 18, 17, 18, 17 },
    { "currentOverlay", "white-key-current", "black-key-current", 0, 0, 0, 0 },
}};

void apply (LumenoAudioProcessorEditor& editor);
}
