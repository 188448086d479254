/*
 * Packs one file into a zip archive and unpacks an archive into a folder, with libzip doing the
 * format work. Packing builds the whole archive in a memory buffer and only then copies it to
 * disk. Unpacking first vets the name and type of every member, then reads all members into
 * uncommitted output files, and commits these last. A failure found while compressing, vetting or
 * reading therefore returns before a target file is replaced. Small deleters release the libzip
 * handles on the early returns, and failures reach the caller as text through SetError.
 */
#include "zip/tesszip.h"

#include "afx/codepage.h"
#include "afx/file.h"
#include "afx/path.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

void SetError(CString* pError, const CString& text) {
    if (pError) *pError = text;
}

CString ZipErrorText(zip_error_t* err) {
    return CString(zip_error_strerror(err));
}

// For libzip calls that report a bare code instead of an error object. The text is copied before
// zip_error_fini, which may free the string that libzip returned.
CString ZipErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    CString text = ZipErrorText(&err);
    zip_error_fini(&err);
    return text;
}

// The part of a path after its last separator.
CString BaseName(const CString& path) {
    const CString norm = AfxNormalizePath(path);
    const int slash = norm.ReverseFind('/');
    return slash < 0 ? norm : norm.Mid(slash + 1);
}

CString Join(const CString& folder, const CString& name) {
    CString path = AfxNormalizePath(folder);
    if (path.IsEmpty() || path[path.GetLength() - 1] != '/') path += '/';
    return path + name;
}

struct ZipCloser {
    // Discards instead of closing, so an early return drops pending changes without writing them.
    // TessZipCreate has to call zip_close itself and then release the pointer.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFree {
    // Gives up one reference; libzip destroys the source when the last one is gone.
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Why a member name is not a plain file name; empty when it is one.
CString PlainNameFault(const std::string& utf8, CString& name) {
    BOOL exact = FALSE;
    // Set before the checks, so that the caller can quote the name in its message even when it is
    // refused.
    name = AfxPathFromFs(utf8, &exact);
    if (utf8.empty()) return "has an empty name";
    // A slash anywhere refuses the name, but dots only when they are the whole name: "a..b"
    // passes.
    if (utf8.find('/') != std::string::npos || utf8.find('\\') != std::string::npos || utf8 == "." || utf8 == "..")
        return "is not a plain file name";
    if (!exact) return "has a name this system cannot hold";
    // The bytes are taken as unsigned because the UTF-8 bytes from 0x80 up would be negative in a
    // signed char and so count as below 0x20.
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F) return "has a control character in its name";
    return CString();
}

}  // namespace

BOOL TessZipCreate(LPCTSTR lpszArchive, LPCTSTR lpszFile, CString* pError) {
    const CString archive = lpszArchive ? lpszArchive : "";
    const CString file = lpszFile ? lpszFile : "";
    CString failure;
    failure.Format("The archive \"%s\" could not be written: ", archive.GetString());

    const CString member = BaseName(file);
    if (member.IsEmpty()) {
        SetError(pError, failure + "no file was named.");
        return FALSE;
    }
    const int fd = AfxOpen(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int err = errno;
        SetError(pError, CFileException(CFileException::OsErrorToException(err), err, file).GetErrorMessage());
        return FALSE;
    }
    struct stat st {};
    // Asks about the open descriptor, so the answer holds for the very file that is read below. A
    // folder can be opened with O_RDONLY and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        CString text;
        text.Format("\"%s\" is not a file.", file.GetString());
        SetError(pError, failure + text);
        return FALSE;
    }
    FILE* fp = ::fdopen(fd, "rb");
    if (!fp) {
        ::close(fd);
        SetError(pError, failure + AfxOsErrorText(ENOMEM));
        return FALSE;
    }

    // The archive is built in memory, then written through CAtomicFile.
    zip_error_t zerr;
    zip_error_init(&zerr);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &zerr));
    if (!buffer) {
        ::fclose(fp);
        SetError(pError, failure + ZipErrorText(&zerr));
        zip_error_fini(&zerr);
        return FALSE;
    }
    // On success the archive takes over the reference that buffer stands for. No return may come
    // between this check and zip_source_keep, or the same reference would be given up twice.
    std::unique_ptr<zip_t, ZipCloser> za(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zerr));
    if (!za) {
        ::fclose(fp);
        SetError(pError, failure + ZipErrorText(&zerr));
        zip_error_fini(&zerr);
        return FALSE;
    }
    zip_source_keep(buffer.get());  // the archive holds one reference, we keep one to read it back
    zip_error_fini(&zerr);

    // zip_source_filep takes the FILE over, also when adding it fails.
    zip_source_t* src = zip_source_filep_create(fp, 0, -1, nullptr);
    if (!src) {
        ::fclose(fp);
        SetError(pError, failure + ZipErrorText(zip_get_error(za.get())));
        return FALSE;
    }
    const std::string memberUtf8 = AfxUtf8From1252(member.GetString());
    const zip_int64_t index = zip_file_add(za.get(), memberUtf8.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes the source over only when it succeeds. Freeing it here also closes
        // the FILE.
        zip_source_free(src);
        SetError(pError, failure + ZipErrorText(zip_get_error(za.get())));
        return FALSE;
    }
    zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    // libzip reads and compresses the input only now, so a read error shows up here, before the
    // target is touched. After a failure the archive is still open and ZipCloser discards it.
    if (zip_close(za.get()) != 0) {
        SetError(pError, failure + ZipErrorText(zip_get_error(za.get())));
        return FALSE;
    }
    za.release();  // closed

    zip_stat_t zst;
    // The size bounds the copy loop below, so it must be marked valid before it is used.
    if (zip_source_stat(buffer.get(), &zst) != 0 || !(zst.valid & ZIP_STAT_SIZE) || zip_source_open(buffer.get()) != 0) {
        SetError(pError, failure + ZipErrorText(zip_source_error(buffer.get())));
        return FALSE;
    }
    try {
        CAtomicFile out;
        CFileException fe;
        // Thrown so that a failed open takes the same way out as a failed write.
        if (!out.Open(archive, CFile::modeCreate | CFile::modeWrite, &fe)) throw fe;
        std::vector<char> chunk(1 << 16);
        zip_uint64_t left = zst.size;
        // An archive of 150000 bytes is copied in reads of at most 65536: for example 65536, 65536
        // and 18928. A read of 0 while bytes are still due counts as an error, because the archive
        // would be incomplete.
        while (left > 0) {
            const zip_int64_t got = zip_source_read(buffer.get(), chunk.data(), chunk.size());
            if (got <= 0) {
                zip_source_close(buffer.get());
                SetError(pError, failure + ZipErrorText(zip_source_error(buffer.get())));
                return FALSE;
            }
            out.Write(chunk.data(), static_cast<UINT>(got));
            left -= static_cast<zip_uint64_t>(got);
        }
        zip_source_close(buffer.get());
        out.Commit();
    } catch (const CFileException& e) {
        zip_source_close(buffer.get());
        SetError(pError, e.GetErrorMessage());
        return FALSE;
    }
    return TRUE;
}

BOOL TessZipExtract(LPCTSTR lpszArchive, LPCTSTR lpszFolder, CStringArray* pNames, CString* pError) {
    const CString archive = lpszArchive ? lpszArchive : "";
    const CString folder = lpszFolder ? lpszFolder : "";
    CString damaged;
    damaged.Format("The archive \"%s\" is damaged: ", archive.GetString());

    const int fd = AfxOpen(archive, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        SetError(pError, CFileException(CFileException::OsErrorToException(err), err, archive).GetErrorMessage());
        return FALSE;
    }
    int code = 0;
    // ZIP_CHECKCONS also compares the central directory with the members' own headers and refuses
    // an archive where they disagree. On success the archive owns fd; on failure it is still ours
    // to close.
    std::unique_ptr<zip_t, ZipCloser> za(zip_fdopen(fd, ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        ::close(fd);
        SetError(pError, damaged + ZipErrorText(code));
        return FALSE;
    }

    // Every member is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0) {
        SetError(pError, damaged + ZipErrorText(zip_get_error(za.get())));
        return FALSE;
    }
    // Entry i holds the converted name of member i; the extraction loop relies on that order.
    std::vector<CString> names;
    std::set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t idx = static_cast<zip_uint64_t>(i);
        // With this flag libzip returns UTF-8, converting names that it takes to be in the old DOS
        // code page.
        const char* raw = zip_get_name(za.get(), idx, ZIP_FL_ENC_GUESS);
        if (!raw) {
            SetError(pError, damaged + ZipErrorText(zip_get_error(za.get())));
            return FALSE;
        }
        const std::string utf8(raw);
        CString name;
        CString fault = PlainNameFault(utf8, name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attrs = 0;
        if (fault.IsEmpty() && zip_file_get_external_attributes(za.get(), idx, 0, &opsys, &attrs) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Unix writers keep the file mode in the upper 16 bits. A link stored as 0120777 has
            // the type bits 0120000 and is refused; a mode without type bits is accepted as a
            // plain file.
            const mode_t mode = static_cast<mode_t>(attrs >> 16);
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) fault = "is not a plain file";
        }
        // insert reports false in second when the name is there already. Names are compared as
        // UTF-8 bytes, so a difference in case makes them different.
        if (fault.IsEmpty() && !seen.insert(utf8).second) fault = "appears twice";
        if (!fault.IsEmpty()) {
            CString text;
            text.Format("The archive \"%s\" was not extracted: its member \"%s\" %s.", archive.GetString(),
                        name.GetString(), fault.GetString());
            SetError(pError, text);
            return FALSE;
        }
        names.push_back(name);
    }

    // Comes after the vetting, so a refused archive does not even create the folder.
    if (!AfxCreateFolders(folder)) {
        const int err = errno;
        SetError(pError, CFileException(CFileException::OsErrorToException(err), err, folder).GetErrorMessage());
        return FALSE;
    }

    // Holds the finished but uncommitted files. A return or exception before the commit loop
    // destroys them, and the targets keep their old content.
    std::vector<std::unique_ptr<CAtomicFile>> outputs;
    try {
        std::vector<char> chunk(1 << 16);
        for (zip_int64_t i = 0; i < count; ++i) {
            const zip_uint64_t idx = static_cast<zip_uint64_t>(i);
            auto out = std::make_unique<CAtomicFile>();
            CFileException fe;
            if (!out->Open(Join(folder, names[idx]), CFile::modeCreate | CFile::modeWrite, &fe)) throw fe;
            std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(za.get(), idx, 0));
            if (!in) {
                SetError(pError, damaged + ZipErrorText(zip_get_error(za.get())));
                return FALSE;
            }
            for (;;) {
                // libzip checks the member's size and CRC when its end is read.
                const zip_int64_t got = zip_fread(in.get(), chunk.data(), chunk.size());
                if (got < 0) {
                    SetError(pError, damaged + ZipErrorText(zip_file_get_error(in.get())));
                    return FALSE;
                }
                // An empty member gets here on its first read and still yields an output file.
                if (got == 0) break;
                out->Write(chunk.data(), static_cast<UINT>(got));
            }
            outputs.push_back(std::move(out));
        }
        for (auto& out : outputs) out->Commit();
    } catch (const CFileException& e) {
        SetError(pError, e.GetErrorMessage());
        return FALSE;
    }
    // Reached only after the last commit, so a failed call adds no names.
    if (pNames)
        for (const CString& n : names) pNames->Add(n);
    return TRUE;
}
