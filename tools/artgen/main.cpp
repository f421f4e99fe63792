/*  lumeno_artgen: draws the interface art and writes the embedded resource namespaces.

      lumeno_artgen generate --fonts DIR --art DIR --code DIR [--stamp FILE] [--threads N]
                             [--product-file FILE]... [--framework-file FILE]...
      lumeno_artgen gallery --fonts DIR --art DIR --out DIR

    The build runs "generate"; "gallery" puts the generated pictures side by side for review
    (see README.md).
*/
#include "ArtFonts.h"
#include "ArtGenerator.h"
#include "Gallery.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>

namespace
{
    // Holds the command line as text. Every option keeps all its values in the order given, so the
    // same store serves single options through get and repeatable ones through all.
    struct Arguments
    {
        juce::String mode;
        std::map<juce::String, juce::StringArray> options;

        juce::String get (const juce::String& name) const
        {
            const auto found = options.find (name);
            // The last value wins: "--threads 2 --threads 8" gives 8. An entry is never empty,
            // because parse adds a value as soon as it creates one.
            return found == options.end() ? juce::String() : found->second[found->second.size() - 1];
        }

        juce::StringArray all (const juce::String& name) const
        {
            const auto found = options.find (name);
            return found == options.end() ? juce::StringArray() : found->second;
        }
    };

    // Expects the mode first and then strict pairs of option and value. The mode's name is not
    // checked until run.
    bool parse (int argc, char** argv, Arguments& arguments)
    {
        if (argc < 2)
            return false;

        arguments.mode = argv[1];

        for (int i = 2; i < argc; ++i)
        {
            const juce::String name (argv[i]);

            // An option at the very end has no value left to take, so it fails too.
            if (! name.startsWith ("--") || i + 1 >= argc)
                return false;

            // The increment consumes the value, so a value that itself begins with "--" is taken
            // as it stands.
            arguments.options[name.substring (2)].add (juce::String::fromUTF8 (argv[++i]));
        }

        return true;
    }

    // Relative paths start from the working directory; absolute ones are kept.
    std::vector<juce::File> files (const juce::StringArray& paths)
    {
        std::vector<juce::File> result;

        for (const auto& path : paths)
            result.emplace_back (juce::File::getCurrentWorkingDirectory().getChildFile (path));

        return result;
    }

    juce::File folder (const Arguments& arguments, const juce::String& name)
    {
        const auto path = arguments.get (name);
        // An option not given becomes an invalid File. Passing the empty path on would yield the
        // working directory itself.
        return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    int run (const Arguments& arguments)
    {
        juce::String error;

        // Has to come before buildCatalogue, which measures text to size its pictures.
        if (! artgen::ArtFonts::load (folder (arguments, "fonts"), error))
        {
            std::cerr << "lumeno_artgen: " << error << "\n";
            return 1;
        }

        const auto catalogue = artgen::buildCatalogue();
        auto ok = false;

        if (arguments.mode == "generate")
        {
            artgen::GeneratorSettings settings;
            settings.artFolder = folder (arguments, "art");
            settings.codeFolder = folder (arguments, "code");
            settings.stampFile = folder (arguments, "stamp");
            settings.productFiles = files (arguments.all ("product-file"));
            settings.frameworkFiles = files (arguments.all ("framework-file"));
            settings.threads = arguments.get ("threads").isEmpty() ? 4 : arguments.get ("threads").getIntValue();
            ok = artgen::generateArt (catalogue, settings, error);
        }
        else if (arguments.mode == "gallery")
        {
            ok = artgen::makeGallery (catalogue, folder (arguments, "art"), folder (arguments, "out"), error);
        }
        else
        {
            // Leaves ok false, so the message is printed below and the exit code is 1.
            error = "unknown mode " + arguments.mode;
        }

        if (! ok)
            std::cerr << "lumeno_artgen: " << error << "\n";

        return ok ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    Arguments arguments;

    // Parsing must come first, as the other tests read what it fills in. Only the options that
    // both modes need are required here.
    if (! parse (argc, argv, arguments) || arguments.get ("fonts").isEmpty() || arguments.get ("art").isEmpty())
    {
        std::cerr << "usage: lumeno_artgen generate --fonts DIR --art DIR --code DIR [--stamp FILE] [--threads N]\n"
                     "                             [--product-file FILE]... [--framework-file FILE]...\n"
                     "       lumeno_artgen gallery --fonts DIR --art DIR --out DIR\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto result = run (arguments);
    // The result is kept in a variable so that the fonts are released while JUCE is still running;
    // juceInitialiser shuts it down when main returns.
    artgen::ArtFonts::release();
    return result;
}
