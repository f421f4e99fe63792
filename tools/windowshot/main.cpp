#include "WindowShot.h"

#include <iostream>

/*  lumeno_windowshot --title NAME --size WxH --output FILE.png [--window FILE.png]
                      [--move X,Y | --click X,Y]... -- PROGRAM [ARGS...]
    lumeno_windowshot --title NAME --size WxH --time-first-paint -- PROGRAM [ARGS...]

    Starts the program on the X display, saves the content of its window named NAME (WxH,
    see WindowShot::cropContent) as a PNG, and optionally the whole window too. The moves
    and clicks (content coordinates) are made in order with the real pointer before the
    picture is taken, to show what hovering or clicking opens. Fails when
    the window does not appear, is smaller than the content or much wider (its content has
    another size), or the content is blank. With --time-first-paint it prints the milliseconds
    from the program's start to its content's first paint instead (WindowShot::timeFirstPaint). */
int main (int argc, char** argv)
{
    constexpr int maximumFrame = 16;
    WindowShot::Request request;
    juce::File output, windowOutput;
    bool timeFirstPaint = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto next = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        if (argument == "--")
        {
            for (++i; i < argc; ++i)
                request.command.add (argv[i]);
        }
        else if (argument == "--title")   request.title = next();
        else if (argument == "--time-first-paint") timeFirstPaint = true;
        else if (argument == "--output")  output = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (argument == "--window")  windowOutput = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (argument == "--move" || argument == "--click")
        {
            const auto point = next();
            request.pointerSteps.push_back ({ argument == "--click",
                                              { point.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                                                point.fromFirstOccurrenceOf (",", false, false).getIntValue() } });
        }
        else if (argument == "--size")
        {
            const auto size = next();
            request.contentSize = { size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                                    size.fromFirstOccurrenceOf ("x", false, false).getIntValue() };
        }
        else
        {
            std::cerr << "unknown argument: " << argument << "\n";
            return 2;
        }
    }

    if (timeFirstPaint && ! request.command.isEmpty() && ! request.title.isEmpty() && request.contentSize.x > 0
        && request.contentSize.y > 0)
    {
        juce::String error;
        const auto milliseconds = WindowShot::timeFirstPaint (request, error);

        if (milliseconds < 0.0)
        {
            std::cerr << "windowshot: " << error << "\n";
            return 1;
        }

        std::cout << "first paint " << juce::String (milliseconds, 1) << " ms\n";
        return 0;
    }

    if (request.command.isEmpty() || request.title.isEmpty() || output == juce::File() || request.contentSize.x <= 0
        || request.contentSize.y <= 0)
    {
        std::cerr << "usage: lumeno_windowshot --title NAME --size WxH --output FILE.png [--window FILE.png]"
                     " [--move X,Y | --click X,Y]... -- PROGRAM [ARGS...]\n";
        return 2;
    }

    juce::String error;
    const auto window = WindowShot::capture (request, error);

    if (! window.isValid())
    {
        std::cerr << "windowshot: " << error << "\n";
        return 1;
    }

    const auto content = WindowShot::cropContent (window, request.contentSize);

    // A frame is a few pixels a side: a much wider window holds a content of another size.
    if (window.getWidth() - request.contentSize.x > 2 * maximumFrame)
    {
        std::cerr << "windowshot: the window (" << window.getWidth() << " x " << window.getHeight() << ") is wider than "
                  << request.contentSize.x << " plus a frame: its content has another size\n";
        return 1;
    }

    if (! content.isValid())
    {
        std::cerr << "windowshot: the window (" << window.getWidth() << " x " << window.getHeight() << ") is smaller than "
                  << request.contentSize.x << " x " << request.contentSize.y << "\n";
        return 1;
    }

    const auto save = [] (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    };

    if (! save (content, output) || (windowOutput != juce::File() && ! save (window, windowOutput)))
    {
        std::cerr << "windowshot: could not write the picture\n";
        return 1;
    }

    // A blank picture means the window showed nothing: the editor did not paint.
    if (WindowShot::countColours (content, 64) < 64)
    {
        std::cerr << "windowshot: the content is blank or nearly so\n";
        return 1;
    }

    std::cout << "windowshot: " << output.getFullPathName() << " (" << content.getWidth() << " x " << content.getHeight()
              << ", window " << window.getWidth() << " x " << window.getHeight() << ")\n";
    return 0;
}
