// tess-gallery <folder> [entry...]: opens every dialog and view of the gallery (or the named
// entries) with sample content and writes one PNG per picture into the folder; layout faults
// are listed on standard error and make the exit status 1.
#include "Gallery.h"

#include "afx/path.h"

#include <QApplication>
#include <QBuffer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [entry...]\n", argv[0]);
        return 2;
    }
    // A private home, settings and documents folder: the sample content never reaches the
    // user's own lexicons or settings.
    std::string home = (fs::temp_directory_path() / "tess-gallery-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 2;
    for (const char* sub : {"config", "Documents", "runtime"})
        fs::create_directories(fs::path(home) / sub);
    fs::permissions(fs::path(home) / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(home) / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (fs::path(home) / "Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (fs::path(home) / "runtime").c_str(), 1);
    setenv("TESSALY_REGISTRY", (fs::path(home) / "registry.reg").c_str(), 1);

    QApplication app(argc, argv);
    const CString folder = AfxPathFromFs(argv[1]);
    AfxCreateFolders(folder);
    std::set<std::string> wanted(argv + 2, argv + argc);
    int faults = 0, pictures = 0;
    for (const tessgallery::CEntry& entry : tessgallery::Entries()) {
        if (!wanted.empty() && !wanted.count(entry.name))
            continue;
        for (const tessgallery::CShot& shot : tessgallery::Take(entry)) {
            for (const std::string& problem : shot.problems) {
                std::fprintf(stderr, "%s: %s\n", shot.name.c_str(), problem.c_str());
                ++faults;
            }
            if (shot.image.isNull())
                continue;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            shot.image.save(&buffer, "PNG");
            const CString path = folder + "/" + shot.name.c_str() + ".png";
            CString error;
            if (!AfxWriteFileAtomic(path, png.constData(), static_cast<std::size_t>(png.size()), &error)) {
                std::fprintf(stderr, "%s\n", error.GetString());
                ++faults;
                continue;
            }
            ++pictures;
        }
    }
    std::printf("%d pictures in %s (platform %s), %d layout faults\n", pictures, argv[1],
                QGuiApplication::platformName().toUtf8().constData(), faults);
    std::error_code ec;
    fs::remove_all(home, ec);
    return faults == 0 ? 0 : 1;
}
