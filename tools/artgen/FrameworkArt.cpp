#include "SimpleArt.h"

namespace artgen
{

void addFrameworkArt (Catalogue& c)
{
    const auto f = Table::framework;
    const auto button = [&c] (const char* name, int w, int h, int rows, const char* label)
    {
        c.add (Table::framework, name, 1, rows, w, h, simple::button (label, palette::lavender, rows));
    };
    const auto tip = [&c] (const char* name, int w, int h, const char* title, const char* body)
    {
        c.add (Table::framework, name, 1, 1, w, h, simple::tooltip (title, body));
    };
    const auto field = [&c] (const char* name, int w, int h, const char* hint)
    {
        c.add (Table::framework, name, 1, 1, w, h, simple::text (hint, Weight::regular, 12.0f, palette::textDim));
    };

    field ("preset-search-bar", 240, 30, "Search presets");
    tip ("export-inactive-tooltip", 240, 64, "Export", "Select a user preset to export it.");
    tip ("factory-preset-drag-tooltip", 240, 64, "Factory preset", "Factory presets cannot be moved.");
    tip ("user-preset-drag-tooltip", 240, 64, "Move preset", "Drop it on a folder to move it there.");
    tip ("folder-name-error-tooltip", 240, 64, "Folder name", "A folder of this name exists already.");
    c.add (f, "preset-lock-icon", 1, 1, 12, 14, simple::panel (palette::textDim, {}, 2.0f));
    c.add (f, "illegal-character-error", 1, 1, 260, 18, simple::text ("Illegal character in the name", Weight::regular, 11.0f, palette::warm));
    field ("preset-name-entry-box", 377, 35, "Preset name");
    field ("author-name-entry-box", 377, 35, "Author");
    field ("tag-entry-box", 377, 35, "Add a tag");
    tip ("overwrite-tooltip", 250, 72, "Factory preset", "Factory presets cannot be overwritten.");
    tip ("save-new-inactive-tooltip", 240, 64, "Save new", "A preset of this name exists already.");
    field ("folder-name-entry-box", 377, 35, "Folder name");

    button ("preset-browser-close-button", 17, 17, 3, "X");
    button ("new-folder-button", 28, 28, 3, "F");
    button ("new-preset-button", 28, 28, 3, "+");
    button ("presets-import-button", 28, 28, 3, "I");
    button ("preset-edit-button", 28, 28, 3, "E");
    button ("preset-delete-icon", 16, 16, 3, "X");
    button ("preset-cancel-button", 118, 36, 3, "CANCEL");
    button ("preset-delete-button", 118, 36, 3, "DELETE");
    button ("preset-export-confirm-button", 118, 36, 3, "EXPORT");
    button ("preset-ok-button", 118, 36, 3, "OK");

    button ("presets-export-button", 28, 28, 4, "X");
    button ("preset-save-new-button", 118, 36, 4, "SAVE NEW");
    button ("preset-overwrite-button", 118, 36, 4, "OVERWRITE");
    button ("preset-create-button", 118, 36, 4, "CREATE");
    button ("preset-radio-button", 16, 16, 4, "");

    button ("auto-close-button", 28, 28, 6, "A");
    button ("preset-favorite-button", 20, 20, 6, "*");
    button ("preset-home-button", 28, 28, 6, "H");

    for (const auto* name : { "factory-folder-icon", "user-folder-icon", "preset-search-icon", "preset-sorting" })
        c.addPlain (f, name, 16, 16, simple::panel (palette::textDim, {}, 3.0f));

    c.addPlain (f, "preset-tag-remove", 10, 10, simple::panel (palette::textDim, {}, 5.0f));
    c.addPlain (f, "tag-favorite-icon", 12, 12, simple::panel (palette::warm, {}, 6.0f));

    for (const auto* name : { "locked-preset-cursor-mac", "locked-preset-cursor-win", "move-preset-cursor-mac", "move-preset-cursor-win" })
        c.addPlain (f, name, 32, 32, simple::panel (palette::textBright, palette::well, 4.0f));
}

} // namespace artgen
