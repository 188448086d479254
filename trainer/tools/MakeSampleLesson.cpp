// Writes the sample lesson that a new user sees when Wrenfield starts without one.
// wrenfield-sample [--no-audio] <lesson.cvx>: an existing file is kept. Where espeak-ng is
// installed the lesson is spoken word by word into its ".wav" beside it and every stroke carries
// the time its word is heard; with --no-audio (or without espeak-ng) the strokes come 600 ms
// apart and no audio is made. wrenfield-sample --text <lesson.cvx> prints the paragraphs;
// --paragraphs <file> writes the paragraphs of that text file (one a line) in their place.
#include "SampleLesson.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    int arg = 1;
    bool audio = true;
    if (arg < argc && std::string(argv[arg]) == "--no-audio") {
        audio = false;
        ++arg;
    }
    std::vector<CString> paragraphs = SampleLessonParagraphs();
    if (arg + 1 < argc && std::string(argv[arg]) == "--paragraphs") {
        std::ifstream in(argv[arg + 1]);
        if (!in) {
            std::fprintf(stderr, "wrenfield-sample: cannot read %s\n", argv[arg + 1]);
            return 1;
        }
        paragraphs.clear();
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                paragraphs.emplace_back(line.c_str());
        arg += 2;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: wrenfield-sample [--no-audio] [--paragraphs <file>] <lesson.cvx>\n");
        return 2;
    }
    if (std::string(argv[arg]) == "--text") {
        for (const CString& p : SampleLessonParagraphs())
            std::printf("%s\n", p.GetString());
        return 0;
    }
    const std::string lesson = argv[arg];
    struct stat st;
    if (stat(lesson.c_str(), &st) == 0)
        return 0;
    // The document measures its page on the printer layer, which needs an application; no
    // window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    SampleLessonOptions options;
    if (audio) {
        const std::size_t dot = lesson.rfind('.');
        const std::string wav = (dot == std::string::npos || lesson.find('/', dot) != std::string::npos
                                     ? lesson
                                     : lesson.substr(0, dot)) + ".wav";
        CString error;
        if (!SpeakSampleLesson(CString(wav.c_str()), paragraphs, options, error)) {
            std::fprintf(stderr, "wrenfield-sample: no audio: %s\n", error.GetString());
            options = SampleLessonOptions();
        }
    }
    if (!WriteSampleLesson(CString(lesson.c_str()), paragraphs, options)) {
        std::fprintf(stderr, "wrenfield-sample: could not write %s\n", lesson.c_str());
        return 1;
    }
    return 0;
}
