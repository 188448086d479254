// Writes the sample lesson that a new user sees when Wrenfield starts without one.
// wrenfield-sample <lesson.cvx>; an existing file is kept. wrenfield-sample --text <lesson.cvx>
// prints the lesson's paragraphs (to be spoken into its audio).
#include "SampleLesson.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wrenfield-sample <lesson.cvx>\n");
        return 2;
    }
    if (std::string(argv[1]) == "--text") {
        for (const CString& p : SampleLessonParagraphs())
            std::printf("%s\n", p.GetString());
        return 0;
    }
    struct stat st;
    if (stat(argv[1], &st) == 0)
        return 0;
    // The document measures its page on the printer layer, which needs an application; no
    // window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (!WriteSampleLesson(argv[1], SampleLessonParagraphs())) {
        std::fprintf(stderr, "wrenfield-sample: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
