// Compound files to and from the in-memory tree through libgsf, on memory buffers.
#include "cfbtree.h"
#include "storage/storage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace tessstg {
namespace {

// Stream contents move in pieces of at most this size: 150000 bytes go as 65536, 65536 and 18928.
constexpr std::size_t kChunk = 64 * 1024;

// libgsf reports what it finds odd in a file through the GLib log. While this thread reads a
// file, such messages are collected (and make the read fail) instead of reaching the terminal.
thread_local std::vector<CString>* t_capture = nullptr;

// Stores errors, criticals and warnings while a capture is active on this thread; a null message
// is stored as an empty string so that it still counts. Lesser levels, and messages on threads
// without a capture, go on to GLib's default handler.
void OnGsfLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (t_capture != nullptr && (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) {
        t_capture->push_back(CString(message ? message : ""));
        return;
    }
    g_log_default_handler(domain, level, message, nullptr);
}

// Collects messages for as long as it lives. A nested capture takes over and gives the earlier one
// back when it ends, so captures on a thread have to end in reverse order.
class LogCapture {
public:
    LogCapture() {
        static std::once_flag once;
        // The handlers are installed once for the whole process and stay; t_capture alone decides
        // whether a given thread's messages are collected.
        std::call_once(once, [] {
            // GLib passes fatal or recursive messages only to handlers registered with those two
            // flags, so they are added to the level mask.
            const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
            g_log_set_handler("libgsf:msole", levels, OnGsfLog, nullptr);
            g_log_set_handler("libgsf", levels, OnGsfLog, nullptr);
            g_log_set_handler(nullptr, levels, OnGsfLog, nullptr);  // libgsf's infile warns without a domain
        });
        m_previous = t_capture;
        t_capture = &m_messages;
    }
    ~LogCapture() { t_capture = m_previous; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<CString>& Messages() const { return m_messages; }

private:
    std::vector<CString> m_messages;
    std::vector<CString>* m_previous = nullptr;
};

// Gives back the one reference that a GPtr owns.
template <class T>
struct Unref {
    void operator()(T* p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref<T>>;

// Null or malformed UTF-8 gives an empty string. The length comes from the conversion, in UTF-16
// units and without the end zero.
std::u16string FromUtf8(const char* utf8) {
    std::u16string out;
    if (utf8 == nullptr) return out;
    glong n = 0;
    gunichar2* w = g_utf8_to_utf16(utf8, -1, nullptr, &n, nullptr);
    if (w) out.assign(reinterpret_cast<const char16_t*>(w), static_cast<std::size_t>(n));
    g_free(w);
    return out;
}

// The length is passed explicitly. A name with an unpaired surrogate cannot be converted and comes
// back empty.
std::string ToUtf8(const std::u16string& name) {
    std::string out;
    gchar* s = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(name.data()), static_cast<glong>(name.size()), nullptr,
                               nullptr, nullptr);
    if (s) out = s;
    g_free(s);
    return out;
}

// The text is used as a format and must hold exactly one %s, which receives the name in
// Windows-1252.
HRESULT Corrupt(CString& reason, const char* text, const std::u16string& name) {
    reason.Format(text, NameToText(name).GetString());
    return STG_E_DOCFILECORRUPT;
}

// Walks libgsf's view of a storage and pairs each element with the outline entry of the same
// folded name, recursing into storages. Name, kind and size have to agree on both sides; the first
// difference ends the read.
HRESULT ReadStorage(GsfInfile* dir, const OutlineEntry& outline, Node& node, CString& reason) {
    // The map points into the outline's entries, so the outline must stay unchanged during the
    // walk. "Data" and "DATA" fold to the same key and are refused as duplicates.
    std::map<std::u16string, const OutlineEntry*> expected;
    for (const OutlineEntry& e : outline.children)
        if (!expected.emplace(FoldName(e.name), &e).second)
            return Corrupt(reason, "two elements of one storage are named \"%s\"", e.name);
    const int n = gsf_infile_num_children(dir);
    // A negative count is tested before the cast, which would turn it into a huge number.
    if (n < 0 || static_cast<std::size_t>(n) != expected.size()) {
        reason = "its directory does not hold the elements it links";
        return STG_E_DOCFILECORRUPT;
    }
    for (int i = 0; i < n; ++i) {
        const std::u16string name = FromUtf8(gsf_infile_name_by_index(dir, i));
        const std::u16string key = FoldName(name);
        const auto it = expected.find(key);
        GPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (it == expected.end() || !child) return Corrupt(reason, "the element \"%s\" cannot be read", name);
        const OutlineEntry& want = *it->second;
        // libgsf can hand out a stream as an infile object too, so the type alone does not settle
        // it; a stream reports a negative child count.
        const bool isStorage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        auto element = std::make_shared<Node>();
        element->name = want.name;
        element->bStorage = want.bStorage;
        if (isStorage != want.bStorage) return Corrupt(reason, "the element \"%s\" cannot be read", name);
        if (want.bStorage) {
            if (GSF_IS_INFILE_MSOLE(child.get())) gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), element->clsid);
            const HRESULT hr = ReadStorage(GSF_INFILE(child.get()), want, *element, reason);
            if (FAILED(hr)) return hr;
        } else {
            // Both sizes must agree before the buffer is allocated, since the loop below relies on
            // that many bytes being there.
            if (static_cast<ULONGLONG>(gsf_input_size(child.get())) != want.size)
                return Corrupt(reason, "the stream \"%s\" cannot be read", name);
            // The size was checked against the file's length.
            element->data.resize(static_cast<std::size_t>(want.size));
            for (std::size_t done = 0; done < element->data.size();) {
                const std::size_t chunk = std::min(kChunk, element->data.size() - done);
                // With a buffer passed in, libgsf copies into it and returns null when it cannot
                // deliver the full chunk.
                if (!gsf_input_read(child.get(), chunk, element->data.data() + done))
                    return Corrupt(reason, "the stream \"%s\" ends early (the file is truncated)", name);
                done += chunk;
            }
        }
        node.children.emplace(key, std::move(element));
    }
    return S_OK;
}

// Writes the elements depth first in the order of their folded names. It stops at the first
// failure, leaving a partial output for the caller to discard.
BOOL WriteStorage(GsfOutfile* dir, const Node& node) {
    for (const auto& [key, child] : node.children) {
        const std::string name = ToUtf8(child->name);
        GPtr<GsfOutput> out(gsf_outfile_new_child(dir, name.c_str(), child->bStorage));
        if (!out) return FALSE;
        BOOL ok = TRUE;
        if (child->bStorage) {
            if (GSF_IS_OUTFILE_MSOLE(out.get())) gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), child->clsid);
            ok = WriteStorage(GSF_OUTFILE(out.get()), *child);
        } else {
            for (std::size_t done = 0; ok && done < child->data.size();) {
                const std::size_t chunk = std::min(kChunk, child->data.size() - done);
                ok = gsf_output_write(out.get(), chunk, child->data.data() + done);
                done += chunk;
            }
        }
        // The child is closed even after a failed write, and a failed close counts as a failure of
        // the element.
        if (!gsf_output_close(out.get())) ok = FALSE;
        if (!ok) return FALSE;
    }
    return TRUE;
}

}  // namespace

// The structure check runs before libgsf sees the bytes, and its outline is what ReadStorage
// compares against. The caller's root is set only on success.
HRESULT ReadCompoundFile(const std::vector<BYTE>& bytes, NodePtr& root, CString& reason) {
    OutlineEntry outline;
    HRESULT hr = S_OK;
    if (!CheckCompoundFile(bytes.data(), bytes.size(), outline, reason, hr)) return hr;
    // Declared before the libgsf objects, so it is destroyed after them and also catches what they
    // report while being torn down.
    LogCapture capture;
    // FALSE leaves the memory with the caller, so the vector must outlive the input; nothing is
    // copied here.
    GPtr<GsfInput> input(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    GError* error = nullptr;
    GPtr<GsfInfile> ole(input ? gsf_infile_msole_new(input.get(), &error) : nullptr);
    if (!ole) {
        reason = error && error->message ? error->message : "it cannot be read";
        if (error) g_error_free(error);
        return STG_E_DOCFILECORRUPT;
    }
    auto tree = std::make_shared<Node>();
    tree->bStorage = true;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.get()), tree->clsid);
    hr = ReadStorage(ole.get(), outline, *tree, reason);
    // A read that went through still fails when libgsf complained on the way; the first message
    // becomes the reason.
    if (SUCCEEDED(hr) && !capture.Messages().empty()) {
        reason = capture.Messages().front();
        hr = STG_E_DOCFILECORRUPT;
    }
    if (SUCCEEDED(hr)) root = std::move(tree);
    return hr;
}

// The memory output is declared first and so outlives the compound file written into it. On
// failure the caller's bytes stay as they were.
HRESULT WriteCompoundFile(const Node& root, std::vector<BYTE>& bytes, CString& reason) {
    GPtr<GsfOutput> memory(gsf_output_memory_new());
    GPtr<GsfOutfile> ole(memory ? gsf_outfile_msole_new(memory.get()) : nullptr);
    if (!ole) {
        reason = "the compound file could not be built in memory";
        return STG_E_INSUFFICIENTMEMORY;
    }
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole.get()), root.clsid);
    BOOL ok = WriteStorage(ole.get(), root);
    // libgsf completes the sector tables and the directory when the root is closed, so the bytes
    // can be fetched only after this.
    if (!gsf_output_close(GSF_OUTPUT(ole.get()))) ok = FALSE;
    if (!ok) {
        reason = "the compound file could not be built in memory";
        return STG_E_INSUFFICIENTMEMORY;
    }
    const guint8* p = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    const gsf_off_t n = gsf_output_size(memory.get());
    bytes.assign(p, p + n);
    return S_OK;
}

}  // namespace tessstg
