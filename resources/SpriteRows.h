#pragma once

/*  What the rows of each sprite sheet show, named once: the art tool draws every row as it is
    named here, and the toolkit and the editor pick rows by these names. Rows count from the
    top of a sheet, from 0; all frames lie in column 0 unless a sheet says otherwise.

    Most buttons show a look: three rows from a first row, for at rest, under the mouse and
    pressed (SpriteButton::setFrameRow). A sheet's further rows hold its selected,
    unavailable or disabled pictures.
*/
namespace SpriteRows
{
/** The rows of one look, counted from its first. */
namespace Look
{
    inline constexpr int normal = 0, over = 1, down = 2;
    inline constexpr int rows = 3;
}

/** Pictures that dim while their module is off: "tune-header", "shift-header",
    "divider-shift", "set-scale", the tune display's note and scale names,
    "vantrel-logo-lg", "vantrel-note-slider-bg" and "vantrel-notes-label". */
namespace Dimmable
{
    inline constexpr int active = 0, dimmed = 1;
    inline constexpr int rows = 2;
}

/** A look and, where the sheet has a fourth row, its disabled picture: "undo-button",
    "redo-button", "vantrel-key-button", the preset arrows, the dialogs' and the credit
    screen's buttons, the toolkit's icon and pill buttons. */
namespace PlainButton
{
    inline constexpr int normal = 0, disabled = 3;
    inline constexpr int rows = 4;
}

/** "save-button": its disabled picture first, then its look. */
namespace SaveButton
{
    inline constexpr int disabled = 0, normal = 1;
    inline constexpr int rows = 4;
}

/** A look for on, then one for off: "plugin-logo" (power on, power off), "tooltip-button",
    the toolkit's "auto-close-button" and "preset-home-button". */
namespace OnOffButton
{
    inline constexpr int on = 0, off = 3;
    inline constexpr int rows = 6;
}

/** The modules' "power-button": a look for on, one for off, then its disabled picture
    (while the power is off, on or off alike). */
namespace ModulePower
{
    inline constexpr int on = OnOffButton::on, off = OnOffButton::off, disabled = 6;
    inline constexpr int rows = 7;
}

/** "bypass-button", the power switch: a look while bypassed, then one while running. */
namespace PowerSwitch
{
    inline constexpr int bypassed = 0, running = 3;
    inline constexpr int rows = 6;
}

/** The shifter's small switches "link-button" and "fine-button": on, on and pressed, off,
    off and pressed (the mouse over them changes nothing), then disabled, on or off alike. */
namespace SmallSwitch
{
    inline constexpr int on = 0, onDown = 1, off = 2, offDown = 3, disabled = 4;
    inline constexpr int rows = 5;
}

/** The shift modes "low-latency", "hq" and "realtime": a look, then selected, then disabled. */
namespace ModeButton
{
    inline constexpr int normal = 0, selected = 3, disabled = 4;
    inline constexpr int rows = 5;
}

/** "group-button-1" to "group-button-4": a look out of the group, then one in it. */
namespace GroupButton
{
    inline constexpr int out = 0, joined = 3;
    inline constexpr int rows = 6;
}

/** The set-scale panel's note and scale-type buttons ("a-set" ... "g-sharp-set", "maj-set"
    ... "chromatic-set"): a look, then selected. */
namespace GridButton
{
    inline constexpr int normal = 0, selected = 3;
    inline constexpr int rows = 4;
}

/** "flat-set" and "sharp-set": a look while chosen, then one while not. */
namespace AccidentalButton
{
    inline constexpr int chosen = 0, notChosen = 3;
    inline constexpr int rows = 6;
}

/** "vantrel-lock-button" and "vantrel-reset-button": the module off, nothing to act on yet,
    then a look. */
namespace DetectionButton
{
    inline constexpr int moduleOff = 0, unavailable = 1, normal = 2;
    inline constexpr int rows = 5;
}

/** "vantrel-cancel-button": disabled, then a look. */
namespace CancelDetection
{
    inline constexpr int disabled = 0, normal = 1;
    inline constexpr int rows = 4;
}

/** The credit screen's "gui-size-xs" ... "gui-size-xl": a look whose row under the mouse
    also marks the size in effect. */
namespace SizeButton
{
    inline constexpr int normal = 0, chosen = Look::over;
    inline constexpr int rows = Look::rows;
}

/** The toolkit's "preset-radio-button": a look while off, then on. */
namespace RadioButton
{
    inline constexpr int off = 0, on = 3;
    inline constexpr int rows = 4;
}

/** The toolkit's "preset-favorite-button": a look while not a favourite, then one while it is. */
namespace FavouriteButton
{
    inline constexpr int notFavourite = 0, favourite = 3;
    inline constexpr int rows = 6;
}

/** The keys' pictures, by the key's state: in the scale (or forced in while detecting),
    out of it, or detected while detecting. */
namespace Key
{
    inline constexpr int inScale = 0, outOfScale = 1, detected = 2;
    inline constexpr int states = 3;

    /** "key-label-c" ... "key-label-b": a row per state. */
    inline constexpr int labelRow (int state) noexcept { return state; }
    inline constexpr int labelRows = states;

    /** "white-key-bg", "black-key-bg": the pad at rest and hovered, per state. */
    inline constexpr int padRowsPerState = 2;
    inline constexpr int padRow (int state, bool hovered) noexcept { return padRowsPerState * state + (hovered ? 1 : 0); }
    inline constexpr int padRows = padRowsPerState * states;

    /** "white-key-speaker", "black-key-speaker": a look per state. */
    inline constexpr int speakerRow (int state) noexcept { return Look::rows * state; }
    inline constexpr int speakerRows = Look::rows * states;

    /** "white-key-add", "black-key-add": unavailable (the note is in the scale), a look out
        of the scale, a look detected. */
    namespace Add
    {
        inline constexpr int unavailable = 0, outOfScale = 1, detected = 4;
        inline constexpr int rows = 7;
    }

    /** "white-key-remove", "black-key-remove": a look in the scale, unavailable (the note is
        out of it), a look detected. */
    namespace Remove
    {
        inline constexpr int inScale = 0, unavailable = 3, detected = 4;
        inline constexpr int rows = 7;
    }
}

/** The knobs' sheets: a frame per position, from the start of the range to its end. */
namespace Knob
{
    inline constexpr int frames = 128;
}

/** "formant-display": a column at full strength and a dimmed one (module not active), each
    a frame per offset of the formants against the pitch, lowest first. */
namespace FormantDisplay
{
    inline constexpr int activeColumn = 0, dimmedColumn = 1;
    inline constexpr int columns = 2, frames = 128;
}
}
