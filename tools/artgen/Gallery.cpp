/*
 * Builds a visual check of the generated art: one long page showing the catalogue's pictures in
 * sections, and several previews of the whole editor. The single-resolution PNGs are read back
 * from the art folder, so the art has to be generated before this runs. Each sheet is cut into a
 * tile of frames, the tiles are sorted into sections, and renderPage lays them out and draws them.
 * Every step that can report a failure ends the run with false, and files written before that stay
 * in place.
 */
#include "Gallery.h"

#include "ArtGenerator.h"
#include "Drawing.h"
#include "EditorLayout.h"
#include "EditorPreview.h"
#include "KnobArt.h"
#include "PanelArt.h"
#include "PngWriter.h"

namespace artgen
{

namespace
{
    // The width is fixed and the page grows downwards as tiles are added.
    constexpr int pageWidth = 1800;
    constexpr int margin = 24;
    constexpr int gap = 8;
    // Room for the two label lines, whose baselines lie 16 and 28 below the frames.
    constexpr int labelHeight = 30;
    const juce::Colour pageColour { 0xff0a0b0d };

    // One picture on the page: its chosen frames side by side with two label lines below. The
    // frames are clipped views that share the sheet's pixels, so keeping them costs little and
    // keeps the sheet's data alive.
    struct Tile
    {
        juce::String title;
        juce::String detail;
        std::vector<juce::Image> frames;
        float scale = 1.0f;          // drawing scale of the frames (large pictures are halved)

        juce::Point<float> logicalSize;   // one frame at single resolution

        // What the background draws under the picture in the editor, if anything.
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> underlay;

        int width() const
        {
            auto w = 0.0f;
            for (const auto& frame : frames)
                w += (float) frame.getWidth() * scale + gap;
            // The gap after the last frame is taken off again: three frames of 100 give 3 x 108 -
            // 8 = 316. A single 16-pixel icon still takes 150, which leaves room for its labels.
            return juce::jmax ((int) w - gap, 150);
        }

        int height() const
        {
            auto h = 0.0f;
            for (const auto& frame : frames)
                h = juce::jmax (h, (float) frame.getHeight() * scale);
            return (int) h + labelHeight;
        }
    };

    // Picks the rows to show. Up to nine rows are shown in full; a longer sheet gives its first,
    // middle and last, so 128 rows become 0, 64 and 127.
    std::vector<int> framesToShow (int count)
    {
        if (count <= 9)
        {
            std::vector<int> all;
            for (int i = 0; i < count; ++i)
                all.push_back (i);
            return all;
        }

        return { 0, count / 2, count - 1 };
    }

    // Cuts a loaded sheet into a tile. The scale must be that of the PNG passed in, because the
    // catalogue holds frame sizes at single resolution and the cutting is done in the sheet's own
    // pixels.
    Tile tileFor (const ArtImage& art, const juce::Image& sheet, int scale)
    {
        Tile tile;
        tile.title = art.name + (scale == 2 ? "@2x" : "");
        tile.detail = juce::String (art.columns) + " x " + juce::String (art.rows) + ", frame "
                      + juce::String (art.frameWidth) + " x " + juce::String (art.frameHeight);

        tile.logicalSize = { (float) art.frameWidth, (float) art.frameHeight };
        const auto frameWidth = art.frameWidth * scale;
        const auto frameHeight = art.frameHeight * scale;

        for (int column = 0; column < art.columns; ++column)
            for (const auto row : framesToShow (art.rows))
                tile.frames.push_back (sheet.getClippedImage ({ column * frameWidth, row * frameHeight, frameWidth, frameHeight }));

        // makeGallery uses the same limit to fill the section headed as half size, so the two
        // should change together.
        if (art.frameWidth > 600)
            tile.scale = 0.5f;

        // Knobs and the formant display keep their unmoving parts in the background.
        for (const auto& knob : layout::knobs)
            if (art.table == Table::product && art.name == knob.sprite)
                tile.underlay = [] (juce::Graphics& g, juce::Rectangle<float> area) { paintKnobBase (g, area.getCentre(), area.getWidth()); };

        if (art.table == Table::product && art.name == "formant-display")
            tile.underlay = [] (juce::Graphics& g, juce::Rectangle<float> area) { paintFormantScale (g, area); };

        return tile;
    }

    struct Section
    {
        juce::String heading;
        std::vector<Tile> tiles;
    };

    // Places the tiles from left to right in rows, section by section, and returns the finished
    // page.
    juce::Image renderPage (const std::vector<Section>& sections)
    {
        // Two passes: measure the flow of tiles, then draw.
        struct Placed { const Tile* tile; juce::Point<int> at; };
        std::vector<std::pair<juce::String, int>> headings;
        // Holds pointers into the caller's sections, which stay valid because the sections outlive
        // this call and are not changed by it.
        std::vector<Placed> placed;
        auto y = margin;

        for (const auto& section : sections)
        {
            headings.emplace_back (section.heading, y);
            y += 40;
            auto x = margin;
            auto rowHeight = 0;

            for (const auto& tile : section.tiles)
            {
                // The test for x > margin lets the first tile of a row stay even if it is wider
                // than the page; without it such a tile would leave an empty row above itself. The
                // right limit is 1776, so a tile of 316 still fits at 1460.
                if (x > margin && x + tile.width() > pageWidth - margin)
                {
                    x = margin;
                    y += rowHeight + 16;
                    rowHeight = 0;
                }

                placed.push_back ({ &tile, { x, y } });
                x += tile.width() + 24;
                rowHeight = juce::jmax (rowHeight, tile.height());
            }

            // Rows add their height only when they wrap, so the last one is added here.
            y += rowHeight + 32;
        }

        // The height is known only now, which is why nothing could be drawn in the first pass. The
        // software image type keeps the pixels in ordinary memory on every platform.
        juce::Image page (juce::Image::RGB, pageWidth, y + margin, true, juce::SoftwareImageType());
        juce::Graphics g (page);
        g.fillAll (pageColour);

        for (const auto& [heading, top] : headings)
            draw::textAt (g, heading, ArtFonts::get (Weight::semiBold, 20.0f), palette::textBright, (float) margin, (float) top + 22.0f);

        for (const auto& p : placed)
        {
            auto x = (float) p.at.x;
            const auto frameArea = juce::Rectangle<float> ((float) p.at.x, (float) p.at.y, (float) p.tile->width(),
                                                           (float) (p.tile->height() - labelHeight));
            // A panel-coloured backing, 4 larger on each side, lets the transparent parts of a
            // picture show against a surface instead of the page colour.
            g.setColour (palette::surface);
            g.fillRect (frameArea.expanded (4.0f));

            for (const auto& frame : p.tile->frames)
            {
                const auto w = (float) frame.getWidth() * p.tile->scale;
                const auto h = (float) frame.getHeight() * p.tile->scale;

                if (p.tile->underlay)
                {
                    // Drawn at the frame's size in the editor, scaled as the frame is.
                    const juce::Graphics::ScopedSaveState state (g);
                    // Scales first, then moves to the frame. A double-resolution frame 128 wide
                    // with a logical width of 64 gives a factor of 2. The saved state is restored
                    // at the end of this block, so the frame itself is drawn without the
                    // transform.
                    g.addTransform (juce::AffineTransform::scale (w / p.tile->logicalSize.x).translated (x, (float) p.at.y));
                    p.tile->underlay (g, { p.tile->logicalSize.x, p.tile->logicalSize.y });
                }

                g.drawImage (frame, { x, (float) p.at.y, w, h }, juce::RectanglePlacement::stretchToFit);
                // The same step that Tile::width adds up, so the frames end where the layout
                // expects.
                x += w + gap;
            }

            const auto labelTop = frameArea.getBottom() + 16.0f;
            draw::textAt (g, p.tile->title, ArtFonts::get (Weight::medium, 12.0f), palette::textMid, (float) p.at.x, labelTop);
            draw::textAt (g, p.tile->detail, ArtFonts::get (Weight::regular, 10.0f), palette::textDim, (float) p.at.x, labelTop + 12.0f);
        }

        return page;
    }

    // An empty encoding counts as a failure just as a failed write does, and both give the same
    // message.
    bool savePng (const juce::Image& image, const juce::File& file, juce::String& error)
    {
        const auto png = encodePng (image);

        if (! png.isEmpty() && writeIfChanged (file, png.getData(), png.getSize()))
            return true;

        error = "cannot write " + file.getFullPathName();
        return false;
    }
}

// Writes the gallery page and then the previews into outFolder. On false, error tells what stopped
// it.
bool makeGallery (const Catalogue& catalogue, const juce::File& artFolder, const juce::File& outFolder, juce::String& error)
{
    Section large { "Backgrounds and overlays (half size)", {} };
    Section knobs { "Knobs and the formant display: first, middle and last frame", {} };
    Section sheets { "Sprite sheets: every row", {} };
    Section plain { "Tooltips and plain pictures", {} };
    Section framework { "Framework pictures (orvocoreCommonBinaryData/)", {} };
    Section doubled { "Double resolution samples", {} };

    const juce::StringArray doubledSamples { "knob-lg", "transition-knob", "white-key-bg", "plugin-logo", "c-sharp", "tooltip-transition" };

    for (const auto& art : catalogue.getImages())
    {
        const auto file = tableFolder (artFolder, art.table).getChildFile (art.fileName (1));
        const auto sheet = juce::ImageFileFormat::loadFrom (file);

        if (! sheet.isValid())
        {
            error = "cannot read " + file.getFullPathName() + " (generate the art first)";
            return false;
        }

        auto tile = tileFor (art, sheet, 1);

        // The first match wins, so the order matters: a framework picture stays in its own section
        // whatever its size, and a wide product picture counts as large before its rows are looked
        // at.
        if (art.table == Table::framework)
            framework.tiles.push_back (std::move (tile));
        else if (art.frameWidth > 600)
            large.tiles.push_back (std::move (tile));
        else if (art.rows >= 128)
            knobs.tiles.push_back (std::move (tile));
        else if (! art.hasLayoutRow)
            plain.tiles.push_back (std::move (tile));
        else
            sheets.tiles.push_back (std::move (tile));

        // A sample appears a second time here, besides its single-resolution tile. The tests read
        // art, as tile has been moved from by now.
        if (art.table == Table::product && doubledSamples.contains (art.name))
        {
            const auto doubleFile = tableFolder (artFolder, art.table).getChildFile (art.fileName (2));
            doubled.tiles.push_back (tileFor (art, juce::ImageFileFormat::loadFrom (doubleFile), 2));
        }
    }

    // Created only after all sheets were read, so missing art does not leave an empty folder
    // behind.
    if (! outFolder.createDirectory())
    {
        error = "cannot create " + outFolder.getFullPathName();
        return false;
    }

    // This list sets the order on the page, which differs from the order of declaration above. It
    // holds copies of the sections, and they live until renderPage has returned.
    const auto page = renderPage ({ knobs, sheets, plain, large, framework, doubled });

    if (! savePng (page, outFolder.getChildFile ("art-gallery.png"), error))
        return false;

    // Only the playing state is also rendered at double resolution.
    const struct { PreviewState state; int scale; const char* file; } previews[] {
        { PreviewState::playing, 1, "editor-preview.png" },
        { PreviewState::playing, 2, "editor-preview@2x.png" },
        { PreviewState::editing, 1, "editor-preview-editing.png" },
        { PreviewState::credits, 1, "editor-preview-credits.png" },
        { PreviewState::bypassed, 1, "editor-preview-bypassed.png" } };

    for (const auto& p : previews)
    {
        const auto preview = composeEditorPreview (catalogue, artFolder, p.scale, p.state, error);

        // An invalid preview skips savePng, so the error set while composing is not overwritten.
        if (! preview.isValid() || ! savePng (preview, outFolder.getChildFile (p.file), error))
            return false;
    }

    return true;
}

} // namespace artgen
