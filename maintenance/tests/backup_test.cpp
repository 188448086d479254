// Backup into a compressed ".ty_" archive and restore into the dictionary folder.
#include "care/BackupRestore.h"
#include "gloss_fixture.h"

#include "afx/ui_service.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace gloss {
namespace {

// Each test gets two sibling folders under the fixture's directory, one for dictionaries and one
// for archives. A test queues the answers to the file, folder and message questions first and then
// sends the command, because the command asks while it runs. The result is read from the last
// message and from the files on disk.
class BackupTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        m_dicts = m_dir + "/dicts";
        m_backups = m_dir + "/backups";
        QDir().mkpath(QString::fromStdString(m_dicts));
        QDir().mkpath(QString::fromStdString(m_backups));
        // The dictionary folder is set before a test starts the program, so a restore writes into
        // this test's own folder.
        CTessalyData settings;
        settings.SetDictionaryDir(m_dicts.c_str());
        MakeDictionary(m_dicts + "/Main.dct", {{"KAT", "cat"}, {"TKOG", "dog"}, {"PWEUFRD", "bird"}});
        // The file's bytes are kept, not its entries, so a restored dictionary passes only when it
        // is identical byte for byte.
        m_original = tesstest::ReadFile(m_dicts + "/Main.dct");
    }
    bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }
    // The dictionary folder's entries but the program's own side dictionaries ("_...").
    QStringList DictFolder() {
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would
        // show up. QDir sorts by name by default, so the result can be compared with a list in
        // alphabetical order.
        QStringList names = QDir(QString::fromStdString(m_dicts)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeIf([](const QString& n) { return n.startsWith('_'); });
        return names;
    }
    std::string Last() { return m_ui.LastMessage().GetString(); }

    std::string m_dicts, m_backups, m_original;
};

TEST_F(BackupTest, BackupThenRestoreGivesTheSameDictionary) {
    ASSERT_TRUE(Start({}));
    m_ui.QueueFile((m_dicts + "/Main.dct").c_str());
    m_ui.QueueFolder(m_backups.c_str());
    Command(ID_FILE_BACKUP_OTHER);
    EXPECT_EQ("Backup of Dictionary Successfully Completed", Last());
    ASSERT_TRUE(Exists(m_backups + "/Main.ty_"));

    // With the dictionary gone, the restore has to create the file and no overwrite answer needs
    // to be queued.
    std::remove((m_dicts + "/Main.dct").c_str());
    m_ui.QueueFile((m_backups + "/Main.ty_").c_str());
    Command(ID_FILE_RESTORE_OTHER);
    EXPECT_EQ("Restore of Dictionary Successfully Completed", Last());
    EXPECT_EQ(m_original, tesstest::ReadFile(m_dicts + "/Main.dct"));
    // Nothing else is left in the dictionary folder.
    EXPECT_EQ(QStringList{"Main.dct"}, DictFolder());

    // Over an existing dictionary it asks first: No keeps the file there.
    std::remove((m_dicts + "/Main.dct").c_str());
    // Other contents under the same name tell the two answers apart: after No the file must equal
    // these bytes, after Yes it must equal m_original.
    MakeDictionary(m_dicts + "/Main.dct", {{"KAT", "changed"}});
    const std::string changed = tesstest::ReadFile(m_dicts + "/Main.dct");
    m_ui.QueueFile((m_backups + "/Main.ty_").c_str());
    m_ui.QueueAnswer(IDNO);
    Command(ID_FILE_RESTORE_OTHER);
    // The question is still the last message, so a refused restore reports no success after it.
    EXPECT_NE(std::string::npos, Last().find("already exists"));
    EXPECT_EQ(changed, tesstest::ReadFile(m_dicts + "/Main.dct"));
    m_ui.QueueFile((m_backups + "/Main.ty_").c_str());
    m_ui.QueueAnswer(IDYES);
    Command(ID_FILE_RESTORE_OTHER);
    EXPECT_EQ("Restore of Dictionary Successfully Completed", Last());
    EXPECT_EQ(m_original, tesstest::ReadFile(m_dicts + "/Main.dct"));
}

TEST_F(BackupTest, FloppyCommandsUseTheirFolderSetting) {
    ASSERT_TRUE(Start({}));
    // The profile entry takes the place of the folder question, which is why no folder is queued
    // here.
    AfxGetAppProfile()->WriteProfileString(kBackupSection, kFloppyFolderEntry, m_backups.c_str());
    m_ui.QueueFile((m_dicts + "/Main.dct").c_str());
    Command(ID_FILE_BACKUP_FLOPPY);
    EXPECT_EQ("Backup of Dictionary Successfully Completed", Last());
    EXPECT_TRUE(Exists(m_backups + "/Main.ty_"));
    // A null value removes the entry, so later tests do not find this folder. The checks above are
    // EXPECT, which carry on after a failure, so this line is still reached.
    AfxGetAppProfile()->WriteProfileString(kBackupSection, kFloppyFolderEntry, nullptr);
}

TEST_F(BackupTest, RefusalsChangeNothing) {
    ASSERT_TRUE(StartOn(m_dicts + "/Main.dct"));
    // The open dictionary cannot be backed up.
    m_ui.QueueFile((m_dicts + "/Main.dct").c_str());
    Command(ID_FILE_BACKUP_OTHER);
    EXPECT_EQ("You must close the file in order to back it up", Last());
    // Another one can, but only into a chosen folder.
    MakeDictionary(m_dicts + "/Other.dct", {{"KAT", "cat"}});
    // No folder is queued this time, so the command gets none from its folder question.
    m_ui.QueueFile((m_dicts + "/Other.dct").c_str());
    Command(ID_FILE_BACKUP_OTHER);
    EXPECT_EQ("You must choose a folder", Last());
    m_ui.QueueFile((m_dicts + "/Other.dct").c_str());
    m_ui.QueueFolder(m_backups.c_str());
    Command(ID_FILE_BACKUP_OTHER);
    EXPECT_EQ("Backup of Dictionary Successfully Completed", Last());

    // A backup of the open dictionary's name is not restored over it.
    ASSERT_EQ(0, std::rename((m_backups + "/Other.ty_").c_str(), (m_backups + "/Main.ty_").c_str()));
    // Mode 'w' replaces the renamed archive with one whose only member is Main.dct holding "x".
    // Had it been restored over the open dictionary, the comparison with m_original would fail.
    const std::string script = "import zipfile,sys\n"
                               "z=zipfile.ZipFile(sys.argv[1],'w'); z.writestr('Main.dct','x'); z.close()\n";
    ASSERT_EQ(0, std::system(("python3 -c \"" + script + "\" " + m_backups + "/Main.ty_").c_str()));
    m_ui.QueueFile((m_backups + "/Main.ty_").c_str());
    Command(ID_FILE_RESTORE_OTHER);
    EXPECT_NE(std::string::npos, Last().find("Restore of Dictionary was NOT successful"));
    EXPECT_EQ(m_original, tesstest::ReadFile(m_dicts + "/Main.dct"));

    // A hostile archive writes nothing anywhere.
    const std::string hostile = "import zipfile,sys\n"
                                "z=zipfile.ZipFile(sys.argv[1],'w'); z.writestr('../Evil.dct','x'); z.writestr('/tmp/abs.dct','x'); z.close()\n";
    ASSERT_EQ(0, std::system(("python3 -c \"" + hostile + "\" " + m_backups + "/Evil.ty_").c_str()));
    m_ui.QueueFile((m_backups + "/Evil.ty_").c_str());
    Command(ID_FILE_RESTORE_OTHER);
    EXPECT_NE(std::string::npos, Last().find("Restore of Dictionary was NOT successful"));
    // Joined to the dictionary folder, "../Evil.dct" climbs one level and lands here. The other
    // member has an absolute path, which would ignore the folder altogether.
    EXPECT_FALSE(Exists(m_dir + "/Evil.dct"));
    EXPECT_FALSE(Exists("/tmp/abs.dct"));
    EXPECT_EQ((QStringList{"Main.dct", "Other.dct"}), DictFolder());
}

// A separator is added only when the folder does not end in one: "/backups" gets a backslash,
// "/backups/" and "C:\" get nothing. The title ends at the last dot, so "my.work.dict.dct" keeps
// "my.work.dict". The dot in "/d.x/NoDot" belongs to a folder, so the file has no extension and
// the result is empty.
TEST(BackupArchiveName, TitleBeforeTheLastDotWithoutDoubledSeparators) {
    struct Case {
        const char* folder;
        const char* path;
        const char* archive;
    } cases[] = {
        {"/backups", "/d/Main.dct", "/backups\\Main.ty_"},
        {"/backups/", "/d/Main.dct", "/backups/Main.ty_"},
        {"C:\\", "C:\\d\\my.work.dict.dct", "C:\\my.work.dict.ty_"},
        {"/backups", "/d.x/NoDot", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.archive), GlossaristBackupArchiveName(c.folder, c.path)) << c.path;
}

}  // namespace
}  // namespace gloss
