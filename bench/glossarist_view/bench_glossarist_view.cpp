// The maintenance program's list on a 150,000-entry dictionary, through the real program, view
// and recordset (offscreen): opening a dictionary and painting its first page, jumping to the
// end, paging down and up, switching the order, an English search that walks every entry, a
// Replace English (no confirmation) that changes 1,000 of them, and the list's print preview
// (laying out every page, drawing the first and the last).
// Each beside a floor: plain SQLite reading the same rows from the same file in the same run.
// Prints medians and ratios; one frame is 16 ms.
//
// bench_glossarist_view [entries] [runs]; the dictionary is built once through the dictionary
// library and kept in $TMPDIR/tessaly-bench/. Under an X server (QT_QPA_PLATFORM=xcb, e.g. in
// xvfb-run) the window is a real X window, and Page Down is also measured from real key presses
// sent through the server (XTest) until the new page has reached the server.
#include "GlossaristApp.h"
#include "GlossaristRes.h"
#include "GlossaristView.h"
#include "MainFrm.h"
#include "search/SearchDialogs.h"
#include "StenoShape.h"
#include "tess_pdf_printer.h"
#include "ui/preview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#ifdef BENCH_X_KEYS
#include "x_keys.h"

#include <QtGui/qguiapplication_platform.h>
#endif
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Words with an outline each (unique), from the sample word list; entries are the words, then
// pairs and triples of them.
std::vector<std::pair<CString, CString>> MakeWords() {
    std::vector<BYTE> bytes;
    if (!AfxReadWholeFile(GLOSS_SAMPLE_WORDS, bytes)) {
        std::fprintf(stderr, "cannot read %s\n", GLOSS_SAMPLE_WORDS);
        std::exit(1);
    }
    const CString text(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    std::vector<std::pair<CString, CString>> words;
    std::set<std::string> outlines;
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find('\n', start);
        if (end < 0) end = text.GetLength();
        CString line = text.Mid(start, end - start);
        start = end + 1;
        if (line.IsEmpty() || line[0] == '#' || line.Find(' ') >= 0) continue;
        if (line.Find('\t') >= 0) line = line.Left(line.Find('\t'));
        CString outline = StenoShapeOf(line);
        if (outline.Find('/') >= 0) continue;  // one stroke a word, so phrases stay unique
        if (!outlines.insert(outline.str()).second) {
            outline = outline.Find('*') < 0 ? outline + "*" : outline;
            const CSteno starred(outline, 0);
            outline = starred.GetStrDisplay(0);
            if (!outlines.insert(outline.str()).second) continue;
        }
        words.emplace_back(line, outline);
    }
    return words;
}

void BuildDictionary(const std::string& path, int entries) {
    const auto words = MakeWords();
    std::printf("building %d entries from %zu words (once) ...\n", entries, words.size());
    CDictionary db;
    db.Create(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    db.m_pWorkspace->BeginTrans();
    const CTime32 base(2012, 1, 2, 9, 0, 0, -1);
    int n = 0;
    auto add = [&](const CString& english, const CString& outline) {
        if (n >= entries) return;
        const CTime32 created = base + static_cast<LONG>((n * 7919) % (10 * 365)) * 86400;
        const CTime32 modified = created + static_cast<LONG>((n * 104729) % 300) * 86400;
        rs->AddEntry(CSteno(outline, 0), english, CTranFlags(), modified, dupKeep, n % 50, created,
                     (n % 3) ? modified : CTime32(-1));
        ++n;
    };
    for (const auto& w : words) add(w.first, w.second);
    for (size_t i = 0; i < words.size() && n < entries; ++i)
        for (size_t j = 0; j < words.size() && n < entries; ++j)
            if (i != j) add(words[i].first + " " + words[j].first, words[i].second + "/" + words[j].second);
    for (size_t i = 0; i < words.size() && n < entries; ++i)
        for (size_t j = 0; j < words.size() && n < entries; ++j)
            for (size_t k = 0; k < 8 && n < entries; ++k)
                add(words[i].first + " " + words[j].first + " " + words[k].first,
                    words[i].second + "/" + words[j].second + "/" + words[k].second);
    db.m_pWorkspace->CommitTrans();
    db.CloseDictRecord(rs);
    db.Close();
}

// Plain SQLite: one page of rows of a query, every column read.
struct Floor {
    sqlite3* db = nullptr;
    explicit Floor(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
    }
    ~Floor() { sqlite3_close(db); }
    int Page(const char* sql, int rows, const std::string& key = std::string()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
        int p = 1;
        if (!key.empty()) sqlite3_bind_text(st, p++, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, p, rows);
        int n = 0;
        volatile size_t sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) sink = sink + static_cast<size_t>(sqlite3_column_bytes(st, c));
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }
};

// Counts the Page Down presses that reach a widget and the paints of it that follow one.
class CPaintWatch : public QObject {
public:
    explicit CPaintWatch(QWidget* w) : m_w(w) {}
    int keys = 0;
    int paintsAfterKey = 0;
    bool eventFilter(QObject* obj, QEvent* e) override {
        auto* target = qobject_cast<QWidget*>(obj);
        if (target == nullptr || (target != m_w && !m_w->isAncestorOf(target))) return false;
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_PageDown) {
            ++keys;
            m_armed = true;
        } else if (e->type() == QEvent::Paint && m_armed) {
            ++paintsAfterKey;
        }
        return false;
    }
    void Disarm() { m_armed = false; }

private:
    QWidget* m_w;
    bool m_armed = false;
};

struct Figure {
    const char* what;
    std::vector<double> program, floor;
};

void Report(const Figure& f) {
    // Medians: the first run of each includes filling the page cache.
    const double p = Median(f.program), r = Median(f.floor);
    std::printf("%-36s program %8.3f ms   plain SQLite %7.3f ms   ratio %6.1f   %s\n", f.what, p, r,
                r > 0 ? p / r : 0.0, p < 16.0 ? "within one frame" : "OVER ONE FRAME");
}

}  // namespace

int main(int argc, char** argv) {
    const int entries = argc > 1 ? std::atoi(argv[1]) : 150000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const char* tmp = std::getenv("TMPDIR");
    const fs::path dir = fs::path(tmp ? tmp : "/tmp") / "tessaly-bench";
    fs::create_directories(dir);
    const std::string path = (dir / ("glossarist-" + std::to_string(entries) + ".dct")).string();
    // The program's settings go to a folder of the run's own, not the user's.
    const fs::path home = dir / "glossarist-home";
    fs::remove_all(home);
    fs::create_directories(home / "config");
    fs::create_directories(home / "Documents");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("TESSALY_REGISTRY", (home / "registry.reg").c_str(), 1);

    QApplication qtApp(argc, argv);
    CScriptedUI ui;  // no dialogs: every question takes its default answer
    CUIScope scope(&ui);
    if (!fs::exists(path)) BuildDictionary(path, entries);

    CGlossaristApp app;
    char name[] = "Glossarist";
    char* args[] = {name};
    app.SetCommandLineArgs(1, args);
    if (!app.InitInstance()) return 1;
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    auto* view = dynamic_cast<CGlossaristView*>(frame->GetActiveView());
    frame->GetWidget()->resize(1000, 800);
    QApplication::processEvents();
    QWidget* w = view->GetWidget();
    auto paint = [&]() { w->repaint(); };
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        paint();
    };
    auto command = [&](UINT id) {
        frame->SendMessage(WM_COMMAND, id, 0);
        paint();
    };

    Floor sql(path);
    Figure open{"open and paint the first page", {}, {}};
    Figure after{"after the first page: unmark, remembered", {}, {}};
    Figure end{"jump to the end (End)", {}, {}};
    Figure down{"page down", {}, {}};
    Figure up{"page up", {}, {}};
    Figure order{"switch the order (English/Steno)", {}, {}};
    Figure dates{"switch the order (modified newest)", {}, {}};
    Figure search{"search English, not there (all)", {}, {}};

    for (int r = 0; r < runs; ++r) {
        // Each open starts from no dictionary (closing writes the remembered entry: a disk write).
        command(ID_FILE_CLOSE);
        QApplication::processEvents();
        auto t = Clock::now();
        if (!app.OpenDocumentFile(path.c_str())) return 1;
        paint();
        open.program.push_back(Ms(t));
        const int rows = std::max(1, view->m_nRowsPerPage);
        t = Clock::now();
        {
            Floor fresh(path);
            fresh.Page("SELECT * FROM \"Dictionary\" ORDER BY \"English\" LIMIT ?", rows);
        }
        open.floor.push_back(Ms(t));

        // The passes posted by the open: one walk over the entries with either flag bit (and
        // the remembered entry's bit cleared, a disk write).
        t = Clock::now();
        QApplication::processEvents();
        paint();
        after.program.push_back(Ms(t));
        t = Clock::now();
        sql.Page("SELECT * FROM \"Dictionary\" WHERE (\"Flags\" & 192) <> 0 LIMIT ?", 1000000);
        after.floor.push_back(Ms(t));

        for (int i = 0; i < 5; ++i) {
            t = Clock::now();
            key(Qt::Key_PageDown);
            down.program.push_back(Ms(t));
            t = Clock::now();
            sql.Page("SELECT * FROM \"Dictionary\" WHERE \"English\" > ? ORDER BY \"English\" LIMIT ?", rows, "been");
            down.floor.push_back(Ms(t));
        }
        for (int i = 0; i < 5; ++i) {
            t = Clock::now();
            key(Qt::Key_PageUp);
            up.program.push_back(Ms(t));
            t = Clock::now();
            sql.Page("SELECT * FROM \"Dictionary\" WHERE \"English\" < ? ORDER BY \"English\" DESC LIMIT ?", rows,
                     "door");
            up.floor.push_back(Ms(t));
        }

        t = Clock::now();
        key(Qt::Key_End);
        end.program.push_back(Ms(t));
        t = Clock::now();
        sql.Page("SELECT * FROM \"Dictionary\" ORDER BY \"English\" DESC LIMIT ?", rows);
        end.floor.push_back(Ms(t));

        t = Clock::now();
        command(ID_ORDER_STENO);
        order.program.push_back(Ms(t));
        t = Clock::now();
        sql.Page("SELECT * FROM \"Dictionary\" ORDER BY \"Steno\" LIMIT ?", rows);
        order.floor.push_back(Ms(t));

        t = Clock::now();
        command(ID_ORDER_MODIFIED_NEWEST);
        dates.program.push_back(Ms(t));
        t = Clock::now();
        sql.Page("SELECT * FROM \"Dictionary\" ORDER BY \"LastEditedDate\" DESC, \"English\" LIMIT ?", rows);
        dates.floor.push_back(Ms(t));

        command(ID_ORDER_ENGLISH);

        // A search for a text no entry holds walks every entry once.
        CDictRecord* rs = view->GetDocument()->m_pDictRecord;
        rs->MoveFirst();
        t = Clock::now();
        if (view->GetDocument()->SearchEnglishText("zqxjv", FALSE, FALSE, TRUE, FALSE) >= 0) return 1;
        search.program.push_back(Ms(t));
        t = Clock::now();
        sql.Page("SELECT * FROM \"Dictionary\" ORDER BY \"English\" LIMIT ?", 1000000);
        search.floor.push_back(Ms(t));
    }
    // Page Down from real key presses through the X server: from sending the press to the new
    // page having reached the server (the program's paint and the X round trip included).
    Figure xdown{"page down, key through X", {}, {}};
#ifdef BENCH_X_KEYS
    if (QGuiApplication::platformName() == "xcb") {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        const std::string why = x11 ? XKeysOpen() : std::string("no X display of Qt's");
        if (!why.empty()) {
            std::printf("no key presses through X: %s\n", why.c_str());
        } else {
            QWidget* top = frame->GetWidget();
            top->show();
            top->raise();
            top->activateWindow();
            QApplication::processEvents();
            XKeysFocus(top->winId());
            w->setFocus();
            for (auto t = Clock::now(); QApplication::focusWidget() != w && Ms(t) < 2000;)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            key(Qt::Key_Home);
            CPaintWatch watch(w);
            qApp->installEventFilter(&watch);
            const int rows = std::max(1, view->m_nRowsPerPage);
            for (int i = 0; i < 2 * runs; ++i) {
                watch.Disarm();
                const int keys = watch.keys, paints = watch.paintsAfterKey;
                auto t = Clock::now();
                XKeysPress("Next");
                while ((watch.keys == keys || watch.paintsAfterKey == paints) && Ms(t) < 5000)
                    QApplication::processEvents(QEventLoop::AllEvents, 1);
                XKeysSync(x11->display());
                if (watch.keys == keys) {
                    std::printf("the key press through X did not reach the list\n");
                    break;
                }
                xdown.program.push_back(Ms(t));
                t = Clock::now();
                sql.Page("SELECT * FROM \"Dictionary\" WHERE \"English\" > ? ORDER BY \"English\" LIMIT ?", rows, "been");
                xdown.floor.push_back(Ms(t));
            }
            qApp->removeEventFilter(&watch);
        }
        XKeysClose();
    }
#endif

    // Replace English over a copy of the dictionary in which 1,000 entries (spread over the file)
    // carry a word no other entry has; the floor is plain SQLite walking the rows in outline order
    // and rewriting the same 1,000 in one transaction.
    Figure replace{"replace English, 1,000 of all", {}, {}};
    const std::string work = (dir / "glossarist-replace.dct").string();
    auto prepare = [&]() {
        command(ID_FILE_CLOSE);
        QApplication::processEvents();
        fs::copy_file(path, work, fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        sqlite3_open(work.c_str(), &db);
        const int every = std::max(1, entries / 1000);
        const std::string sql = "UPDATE \"Dictionary\" SET \"English\" = \"English\" || ' zqmark' WHERE rowid IN "
                                "(SELECT rowid FROM \"Dictionary\" WHERE rowid % " + std::to_string(every) +
                                " = 0 LIMIT 1000)";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::exit(1);
        sqlite3_close(db);
    };
    auto marked = [&](const char* word) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(work.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("SELECT count(*) FROM \"Dictionary\" WHERE instr(\"English\", '") + word + "') > 0";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    };
    for (int r = 0; r < std::min(runs, 3); ++r) {
        prepare();
        if (!app.OpenDocumentFile(work.c_str())) return 1;
        QApplication::processEvents();
        paint();
        QTimer::singleShot(0, []() {
            auto* dlg = dynamic_cast<CReplaceEnglishDlg*>(CDialog::GetRunningModal());
            if (dlg == nullptr) std::exit(1);
            dlg->m_strSearch = "zqmark";
            dlg->m_strReplace = "zqdone";
            dlg->m_bConfirm = 0;
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        auto t = Clock::now();
        command(ID_REPLACE_ENGLISH);
        replace.program.push_back(Ms(t));
        if (marked("zqdone") != 1000 || marked("zqmark") != 0) {
            std::fprintf(stderr, "Replace English changed %d entries, left %d\n", marked("zqdone"), marked("zqmark"));
            return 1;
        }

        command(ID_FILE_CLOSE);
        QApplication::processEvents();
        prepare();
        t = Clock::now();
        {
            sqlite3* db = nullptr;
            sqlite3_open(work.c_str(), &db);
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* walk = nullptr;
            sqlite3_stmt* update = nullptr;
            sqlite3_prepare_v2(db, "SELECT rowid, \"English\" FROM \"Dictionary\" ORDER BY \"Steno\"", -1, &walk, nullptr);
            sqlite3_prepare_v2(db, "UPDATE \"Dictionary\" SET \"English\" = ? WHERE rowid = ?", -1, &update, nullptr);
            while (sqlite3_step(walk) == SQLITE_ROW) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(walk, 1));
                std::string english = text ? text : "";
                const size_t at = english.find("zqmark");
                if (at == std::string::npos) continue;
                english.replace(at, 6, "zqdone");
                sqlite3_bind_text(update, 1, english.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(update, 2, sqlite3_column_int64(walk, 0));
                sqlite3_step(update);
                sqlite3_reset(update);
            }
            sqlite3_finalize(walk);
            sqlite3_finalize(update);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        replace.floor.push_back(Ms(t));
    }
    fs::remove(work);

    // The list's print preview: the pages of every entry laid out in one walk (each entry's cells
    // measured) beside plain SQLite reading every row; then the first and the last page drawn,
    // each beside plain SQLite reading a page of rows. The last page costs what the first does.
    Figure layout{"print preview: lay out every page", {}, {}};
    Figure firstPage{"print preview: draw the first page", {}, {}};
    Figure lastPage{"print preview: draw the last page", {}, {}};
    // The tests' printer (Letter at 300 dpi), printing to a PDF file a preview does not write.
    tesstest::PdfPrinter printer;
    printer.strOutput = (dir / "glossarist-list.pdf").c_str();
    AfxSetPrinterSource(&printer);
    command(ID_FILE_CLOSE);
    QApplication::processEvents();
    if (!app.OpenDocumentFile(path.c_str())) {
        std::fprintf(stderr, "cannot open %s for the print preview\n", path.c_str());
        return 1;
    }
    QApplication::processEvents();
    UINT pages = 0;
    for (int r = 0; r < std::min(runs, 3); ++r) {
        auto t = Clock::now();
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
        CPreviewView* preview = CPreviewView::GetActive();
        if (preview == nullptr) {
            std::fprintf(stderr, "the print preview did not open: %s\n", ui.LastMessage().GetString());
            return 1;
        }
        layout.program.push_back(Ms(t));
        t = Clock::now();
        sql.Page("SELECT * FROM \"Dictionary\" ORDER BY \"English\" LIMIT ?", 1000000);
        layout.floor.push_back(Ms(t));
        pages = preview->GetPrintInfo()->GetMaxPage();
        const int rows = std::max(1, view->m_nPrintLines);
        for (int i = 0; i < 5; ++i) {
            for (auto [page, figure] : {std::pair{1u, &firstPage}, std::pair{pages, &lastPage}}) {
                t = Clock::now();
                preview->RenderPage(page, 1100);
                figure->program.push_back(Ms(t));
                t = Clock::now();
                sql.Page(page == 1 ? "SELECT * FROM \"Dictionary\" ORDER BY \"English\" LIMIT ?"
                                   : "SELECT * FROM \"Dictionary\" ORDER BY \"English\" DESC LIMIT ?",
                         rows);
                figure->floor.push_back(Ms(t));
            }
        }
        preview->OnPreviewClose();
        QApplication::processEvents();
    }
    AfxSetPrinterSource(nullptr);

    // What the window layer takes to repaint the list's window with nothing in it: part of every
    // figure above, none of it the dictionary's.
    command(ID_FILE_CLOSE);
    std::vector<double> bare;
    for (int i = 0; i < 50; ++i) {
        const auto t = Clock::now();
        paint();
        bare.push_back(Ms(t));
    }
    std::printf("%d entries, %d rows a page, median of %d runs; repainting the empty window alone: %.3f ms\n",
                entries, view->m_nRowsPerPage, runs, Median(bare));
    std::printf("window system: %s\n", QGuiApplication::platformName().toUtf8().constData());
    for (const Figure* f : {&open, &end, &down, &up, &order, &dates, &search}) Report(*f);
    if (!xdown.program.empty()) Report(xdown);
    std::printf("%-36s program %8.3f ms   plain SQLite %7.3f ms   ratio %6.1f   (median of %d)\n", replace.what,
                Median(replace.program), Median(replace.floor),
                Median(replace.floor) > 0 ? Median(replace.program) / Median(replace.floor) : 0.0,
                static_cast<int>(replace.program.size()));
    for (const Figure* f : {&layout, &firstPage, &lastPage})
        std::printf("%-36s program %8.3f ms   plain SQLite %7.3f ms   ratio %6.1f   (%u pages)\n", f->what,
                    Median(f->program), Median(f->floor),
                    Median(f->floor) > 0 ? Median(f->program) / Median(f->floor) : 0.0, pages);
    const double a = Median(after.program), af = Median(after.floor);
    std::printf("%-36s program %8.3f ms   plain SQLite %7.3f ms   ratio %6.1f   (after the first frame)\n",
                after.what, a, af, af > 0 ? a / af : 0.0);

    frame->DestroyWindow();
    QApplication::processEvents();
    app.ExitInstance();
    return 0;
}
