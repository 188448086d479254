/*
 * Supplies the shared lower layer of a DAO-style database kept in SQLite: name rules, value
 * conversion, error mapping, password records, connect strings, patterns and filters. On the way
 * in, ConvertForField shapes a value to its field's type and BindValue hands it to a statement; on
 * the way out, ReadValueInto rebuilds it from the column. CompileFilter walks a filter tree and
 * returns SQL text with its values in matching order. Pattern criteria call the SQL function that
 * RegisterFunctions installs, so a connection needs that call before such SQL is prepared.
 */
#include "internal.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>

namespace tessdao {

// ValidateName refuses names that begin with this prefix, which keeps user names apart from the
// tables named below.
const char* const kReservedPrefix = "__tessdao";
const char* const kMetaTable = "__tessdao_meta";
const char* const kTablesTable = "__tessdao_tables";
const char* const kFieldsTable = "__tessdao_fields";
const char* const kIndexesTable = "__tessdao_indexes";
const char* const kIndexFieldsTable = "__tessdao_index_fields";

namespace {
// Folds ASCII letters only and ignores the locale, so bytes above 127 compare as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}

int TableDef::FindField(const char* n) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (EqualNoCase(fields[i].name, n)) return static_cast<int>(i);
    return -1;
}

int TableDef::FindIndex(const char* n) const {
    for (std::size_t i = 0; i < indexes.size(); ++i)
        if (EqualNoCase(indexes[i].name, n)) return static_cast<int>(i);
    return -1;
}

void ValidateName(const char* name) {
    const std::size_t len = name ? std::strlen(name) : 0;
    bool ok = len >= 1 && len <= 64 && name[0] != ' ';
    for (std::size_t i = 0; ok && i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127 || std::strchr(".!`[]\"", c)) ok = false;
    }
    if (ok) {
        const std::size_t n = std::strlen(kReservedPrefix);
        // Both prefixes are compared without case, because SQLite treats table names that way. It
        // keeps names starting with sqlite_ for itself.
        if (len >= n && EqualNoCase(CString(name, static_cast<int>(n)), kReservedPrefix)) ok = false;
        if (len >= 7 && EqualNoCase(CString(name, 7), "sqlite_")) ok = false;
    }
    if (!ok) AfxThrowDaoError(3125, name ? name : "");
}

std::string Quote(const CString& ident) {
    std::string s = "\"";
    for (const char* p = ident; *p; ++p) {
        if (*p == '"') s += '"';
        s += *p;
    }
    s += '"';
    return s;
}

// SQLite keeps index names in one namespace per database, so the table name goes in front. Index
// Id of table Orders becomes the single identifier "Orders.Id", with the dot inside the quotes.
std::string IndexSqlName(const CString& table, const CString& index) {
    return Quote(CString(table) + "." + index);
}

bool IsTextType(short t) { return t == dbText || t == dbMemo; }
// This range test holds only while dbBoolean is the lowest and dbMemo the highest of the type
// constants.
bool IsKnownType(short t) { return t >= dbBoolean && t <= dbMemo; }

namespace {

[[noreturn]] void Conversion(const FieldDef& f) { AfxThrowDaoError(DAOERR_TYPE_CONVERSION, f.name); }

double ToDouble(const COleVariant& v, const FieldDef& f) {
    COleVariant t;
    try {
        t.ChangeType(VT_R8, &v);
    } catch (const CInvalidArgException&) {
        Conversion(f);
    }
    return t.dblVal;
}

}  // namespace

// Returns v in the variant type that suits f, or throws a DAO error naming the field. Null and
// Empty both come out as Null, whatever the field type.
COleVariant ConvertForField(const COleVariant& v, const FieldDef& f, bool checkSize) {
    if (v.vt == VT_NULL || v.vt == VT_EMPTY) return COleVariant::Null();
    COleVariant out;
    switch (f.type) {
        case dbText:
        case dbMemo: {
            if (v.vt == (VT_ARRAY | VT_UI1)) {
                out = COleVariant(CString(reinterpret_cast<const char*>(v.GetBytes().data()),
                                          static_cast<int>(v.GetBytes().size())));
            } else {
                try {
                    out.ChangeType(VT_BSTR, &v);
                } catch (const CInvalidArgException&) {
                    Conversion(f);
                }
            }
            // The limit applies to dbText alone, and a size of 0 means no limit. CompileNode
            // passes checkSize as false, since a criterion may hold longer text than the field
            // can.
            if (checkSize && f.type == dbText && f.size > 0 && out.GetString().GetLength() > f.size)
                AfxThrowDaoError(DAOERR_FIELD_TOO_SMALL, f.name);
            return out;
        }
        case dbBoolean: {
            const double d = ToDouble(v, f);
            return COleVariant(static_cast<short>(d != 0 ? -1 : 0), VT_BOOL);
        }
        case dbByte:
        case dbInteger:
        case dbLong: {
            // Rounds before the range test, so for dbByte 255.4 is stored as 255 while 255.5
            // becomes 256 and overflows.
            const double d = std::nearbyint(ToDouble(v, f));
            const double lo = f.type == dbByte ? 0 : f.type == dbInteger ? -32768.0 : -2147483648.0;
            const double hi = f.type == dbByte ? 255 : f.type == dbInteger ? 32767.0 : 2147483647.0;
            if (d < lo || d > hi) AfxThrowDaoError(DAOERR_NUMERIC_OVERFLOW, f.name);
            if (f.type == dbByte) return COleVariant(static_cast<BYTE>(d));
            if (f.type == dbInteger) return COleVariant(static_cast<short>(d));
            return COleVariant(static_cast<long>(d));
        }
        case dbSingle: {
            const double d = ToDouble(v, f);
            if (std::fabs(d) > 3.402823466e38) AfxThrowDaoError(DAOERR_NUMERIC_OVERFLOW, f.name);
            return COleVariant(static_cast<float>(d));
        }
        case dbCurrency:
        case dbDouble: return COleVariant(ToDouble(v, f));
        case dbDate: {
            if (v.vt == VT_BSTR) Conversion(f);
            return COleVariant::FromDate(ToDouble(v, f));
        }
        case dbBinary:
        case dbLongBinary: {
            if (v.vt == (VT_ARRAY | VT_UI1)) return v;
            if (v.vt == VT_BSTR)
                return COleVariant(reinterpret_cast<const BYTE*>(v.GetStringValue()),
                                   static_cast<std::size_t>(v.GetString().GetLength()));
            Conversion(f);
        }
        default: Conversion(f);
    }
}

// Gives the same result as ConvertForField without its temporary when the type already fits. The
// size limit is tested here as well because the short path bypasses the one there. Both paths
// throw before assigning, so out keeps its old value on failure.
void ConvertForFieldInto(const COleVariant& v, const FieldDef& f, bool checkSize, COleVariant& out) {
    // A value already of the type the field holds is copied into the storage out has.
    bool same = false;
    switch (f.type) {
        case dbText:
        case dbMemo:
            same = v.vt == VT_BSTR;
            if (same && checkSize && f.type == dbText && f.size > 0 && v.GetString().GetLength() > f.size)
                AfxThrowDaoError(DAOERR_FIELD_TOO_SMALL, f.name);
            break;
        case dbByte: same = v.vt == VT_UI1; break;
        case dbInteger: same = v.vt == VT_I2; break;
        case dbLong: same = v.vt == VT_I4; break;
        case dbDouble: same = v.vt == VT_R8; break;
        case dbDate: same = v.vt == VT_DATE; break;
        default: break;
    }
    if (same)
        out = v;
    else
        out = ConvertForField(v, f, checkSize);
}

// Binds v to parameter idx, counted from 1. With held true SQLite keeps only a pointer, so the
// caller must leave the text or bytes of v unchanged until the parameter is rebound or the
// statement finalized. With held false SQLite makes its own copy.
void BindValue(sqlite3_stmt* st, int idx, const COleVariant& v, bool held) {
    const sqlite3_destructor_type keep = held ? SQLITE_STATIC : SQLITE_TRANSIENT;
    switch (v.vt) {
        case VT_NULL:
        case VT_EMPTY: sqlite3_bind_null(st, idx); break;
        case VT_UI1: sqlite3_bind_int64(st, idx, v.bVal); break;
        case VT_I2: sqlite3_bind_int64(st, idx, v.iVal); break;
        case VT_I4:
        case VT_ERROR: sqlite3_bind_int64(st, idx, v.lVal); break;
        // True is stored as -1, which has all bits set, so a kBitsSet test finds any mask in it.
        case VT_BOOL: sqlite3_bind_int64(st, idx, v.boolVal ? -1 : 0); break;
        case VT_R4: sqlite3_bind_double(st, idx, v.fltVal); break;
        case VT_R8: sqlite3_bind_double(st, idx, v.dblVal); break;
        case VT_DATE: sqlite3_bind_double(st, idx, v.date); break;
        case VT_BSTR:
            sqlite3_bind_text(st, idx, v.GetStringValue(), v.GetString().GetLength(), keep);
            break;
        default:
            sqlite3_bind_blob(st, idx, v.GetBytes().data(), static_cast<int>(v.GetBytes().size()), keep);
            break;
    }
}

COleVariant ReadValue(sqlite3_stmt* st, int col, short type) {
    COleVariant v;
    // The stored type is read first, because SQLite leaves it undefined once a column call has
    // converted the value.
    ReadValueInto(st, col, type, sqlite3_column_type(st, col), v);
    return v;
}

// Reads column col, counted from 0, into v. storedType must be the column's type as it was before
// any conversion and serves to detect Null; type is the declared field type and decides what v
// becomes.
void ReadValueInto(sqlite3_stmt* st, int col, short type, int storedType, COleVariant& v) {
    if (storedType == SQLITE_NULL) {
        if (!v.IsNull()) v = COleVariant::Null();
        return;
    }
    auto number = [&v](VARTYPE vt) {
        if (!v.GetString().IsEmpty() || !v.GetBytes().empty()) v.Clear();
        v.vt = vt;
        v.dblVal = 0;
    };
    switch (type) {
        case dbText:
        case dbMemo: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            // The byte count is asked for after the text call, which may convert the value and
            // change its length.
            v.AssignString(p ? p : "", p ? static_cast<std::size_t>(sqlite3_column_bytes(st, col)) : 0);
            return;
        }
        case dbBoolean:
            number(VT_BOOL);
            v.boolVal = sqlite3_column_int64(st, col) ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case dbByte:
            number(VT_UI1);
            v.bVal = static_cast<BYTE>(sqlite3_column_int64(st, col));
            return;
        case dbInteger:
            number(VT_I2);
            v.iVal = static_cast<short>(sqlite3_column_int64(st, col));
            return;
        case dbLong:
            number(VT_I4);
            v.lVal = static_cast<LONG>(sqlite3_column_int64(st, col));
            return;
        case dbSingle:
            number(VT_R4);
            v.fltVal = static_cast<float>(sqlite3_column_double(st, col));
            return;
        case dbCurrency:
        case dbDouble:
            number(VT_R8);
            v.dblVal = sqlite3_column_double(st, col);
            return;
        case dbDate:
            number(VT_DATE);
            v.date = sqlite3_column_double(st, col);
            return;
        default: {
            // SQLite returns a null pointer for a zero-length blob. That becomes an empty array,
            // since Null was already handled above.
            const BYTE* p = static_cast<const BYTE*>(sqlite3_column_blob(st, col));
            v.AssignBytes(p, p ? static_cast<std::size_t>(sqlite3_column_bytes(st, col)) : 0);
            return;
        }
    }
}

// Ends in a throw for every code, which is why the cases need no breaks. With a null db, rc also
// serves as the extended code. Otherwise this must run before another call on the connection,
// because the extended code describes the latest failure there.
void ThrowSqlite(sqlite3* db, int rc, const char* item) {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // The low byte is the primary code: 2067, a unique violation, gives 19, which is
    // SQLITE_CONSTRAINT.
    switch (rc & 0xFF) {
        case SQLITE_CONSTRAINT:
            if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
                AfxThrowDaoError(DAOERR_DUPLICATE_KEY);
            if (ext == SQLITE_CONSTRAINT_NOTNULL) AfxThrowDaoError(DAOERR_NULL_IN_REQUIRED_FIELD, item);
            AfxThrowDaoError(DAOERR_RESERVED);
        case SQLITE_BUSY:
        case SQLITE_LOCKED: AfxThrowDaoError(DAOERR_LOCKED);
        case SQLITE_READONLY: AfxThrowDaoError(DAOERR_READ_ONLY);
        case SQLITE_FULL: AfxThrowDaoError(DAOERR_DISK_FULL);
        case SQLITE_NOTADB: AfxThrowDaoError(DAOERR_UNRECOGNIZED_FORMAT, item);
        case SQLITE_CORRUPT:
        case SQLITE_TOOBIG:  // a record whose sizes no sound file holds
            AfxThrowDaoError(3049, item);
        case SQLITE_INTERRUPT: AfxThrowDaoError(3049, item);  // interrupted: ran past its time bound
        case SQLITE_CANTOPEN: AfxThrowDaoError(DAOERR_CANNOT_OPEN, item);
        case SQLITE_IOERR: AfxThrowDaoError(DAOERR_DISK_IO, item);
        case SQLITE_NOMEM: AfxThrowMemoryException();
        case SQLITE_PERM:
        case SQLITE_AUTH: AfxThrowDaoError(DAOERR_CANNOT_OPEN, item);
        default: break;
    }
    AfxThrowDaoError(DAOERR_RESERVED);
}

// ---------------------------------------------------------------------------------------------
// SHA-256 (FIPS 180-4) and PBKDF2-HMAC-SHA-256 (RFC 8018).

namespace {

constexpr std::uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31, as 0 would shift by 32, which is undefined. The calls below use 2 to 25.
inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Hashes one message: Update any number of times, then Final once. Final pads through the same
// buffer and does not reset the state, so a second message needs a new object.
class Sha256Ctx {
public:
    void Update(const BYTE* p, std::size_t n) {
        m_len += n;
        while (n) {
            const std::size_t take = std::min(n, static_cast<std::size_t>(64 - m_fill));
            std::memcpy(m_buf + m_fill, p, take);
            m_fill += static_cast<int>(take);
            p += take;
            n -= take;
            if (m_fill == 64) {
                Block(m_buf);
                m_fill = 0;
            }
        }
    }
    void Final(BYTE out[32]) {
        // Taken before padding, because the Update calls below also add to m_len.
        const std::uint64_t bits = m_len * 8;
        const BYTE pad = 0x80;
        Update(&pad, 1);
        // Zeros run until 8 bytes of a block remain for the length. A tail of 60 bytes plus the
        // marker stands at 61, so they fill that block and go on to 56 in the next.
        const BYTE zero = 0;
        while (m_fill != 56) Update(&zero, 1);
        BYTE lenb[8];
        for (int i = 0; i < 8; ++i) lenb[i] = static_cast<BYTE>(bits >> (56 - 8 * i));
        Update(lenb, 8);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<BYTE>(m_h[i] >> (24 - 8 * j));
    }

private:
    void Block(const BYTE* b) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t(b[i * 4]) << 24) | (std::uint32_t(b[i * 4 + 1]) << 16) |
                   (std::uint32_t(b[i * 4 + 2]) << 8) | b[i * 4 + 3];
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = m_h[0], bb = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4], f = m_h[5], g = m_h[6], h = m_h[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t S1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
            const std::uint32_t ch = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + S1 + ch + kK[i] + w[i];
            const std::uint32_t S0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
            const std::uint32_t maj = (a & bb) ^ (a & c) ^ (bb & c);
            const std::uint32_t t2 = S0 + maj;
            // Order matters: each variable takes its neighbour's old value, so h is set first and
            // a last, and e uses d before d is replaced.
            h = g; g = f; f = e; e = d + t1; d = c; c = bb; bb = a; a = t1 + t2;
        }
        m_h[0] += a; m_h[1] += bb; m_h[2] += c; m_h[3] += d; m_h[4] += e; m_h[5] += f; m_h[6] += g; m_h[7] += h;
    }

    std::uint32_t m_h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    BYTE m_buf[64] = {};
    int m_fill = 0;
    std::uint64_t m_len = 0;
};

// A key over 64 bytes is replaced by its hash, and a shorter one is padded with zeros. out may be
// the same buffer as msg, which Pbkdf2 relies on: ci has read the whole message before co writes
// the result.
void HmacSha256(const BYTE* key, std::size_t keyLen, const BYTE* msg, std::size_t msgLen, BYTE out[32]) {
    BYTE k[64] = {};
    if (keyLen > 64) {
        Sha256Ctx c;
        c.Update(key, keyLen);
        c.Final(k);
    } else if (keyLen) {
        std::memcpy(k, key, keyLen);
    }
    BYTE ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = k[i] ^ 0x36;
        opad[i] = k[i] ^ 0x5c;
    }
    BYTE inner[32];
    Sha256Ctx ci;
    ci.Update(ipad, 64);
    ci.Update(msg, msgLen);
    ci.Final(inner);
    Sha256Ctx co;
    co.Update(opad, 64);
    co.Update(inner, 32);
    co.Final(out);
}

// Computes a single 32-byte output block, hence the fixed block number 1 appended to the salt as
// four big-endian bytes. Each round hashes the previous u and XORs it into t. The first round runs
// before the loop, so a count below 1 acts as 1.
std::vector<BYTE> Pbkdf2(const CString& password, const std::vector<BYTE>& salt, int iterations) {
    const BYTE* pw = reinterpret_cast<const BYTE*>(password.GetString());
    const std::size_t pwLen = static_cast<std::size_t>(password.GetLength());
    std::vector<BYTE> msg(salt);
    msg.push_back(0); msg.push_back(0); msg.push_back(0); msg.push_back(1);
    BYTE u[32], t[32];
    HmacSha256(pw, pwLen, msg.data(), msg.size(), u);
    std::memcpy(t, u, 32);
    for (int i = 1; i < iterations; ++i) {
        HmacSha256(pw, pwLen, u, 32, u);
        for (int j = 0; j < 32; ++j) t[j] ^= u[j];
    }
    return std::vector<BYTE>(t, t + 32);
}

std::string Hex(const std::vector<BYTE>& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (BYTE x : b) {
        s += d[x >> 4];
        s += d[x & 15];
    }
    return s;
}

// Reads what Hex writes, so only lower-case letters pass: "1f" gives 31. A bad digit returns false
// with out partly filled. An empty string succeeds with no bytes, so callers must check the size
// they need.
bool Unhex(const std::string& s, std::vector<BYTE>& out) {
    if (s.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = s[i + k];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else return false;
        }
        out.push_back(static_cast<BYTE>(v));
    }
    return true;
}

// Written into each new record, and CheckPasswordRecord uses the count it finds there, so a change
// here leaves existing records usable. Keep it within the limit tested there.
constexpr int kPasswordIterations = 20000;

}  // namespace

std::vector<BYTE> Sha256(const BYTE* data, std::size_t size) {
    Sha256Ctx c;
    c.Update(data, size);
    BYTE out[32];
    c.Final(out);
    return std::vector<BYTE>(out, out + 32);
}

// Joins four parts with $: scheme, iteration count, salt and hash, the last two in hex. The random
// salt makes two records of the same password differ.
std::string MakePasswordRecord(const CString& password) {
    std::random_device rd;
    std::vector<BYTE> salt(16);
    for (auto& b : salt) b = static_cast<BYTE>(rd());
    std::string rec = "pbkdf2-sha256$" + std::to_string(kPasswordIterations) + "$" + Hex(salt) + "$" +
                      Hex(Pbkdf2(password, salt, kPasswordIterations));
    return rec;
}

bool CheckPasswordRecord(const std::string& record, const CString& password) {
    // A missing separator passes npos along to c, so the one test of c covers all three.
    const std::size_t a = record.find('$');
    const std::size_t b = a == std::string::npos ? a : record.find('$', a + 1);
    const std::size_t c = b == std::string::npos ? b : record.find('$', b + 1);
    if (c == std::string::npos || record.substr(0, a) != "pbkdf2-sha256") return false;
    const long iter = std::strtol(record.substr(a + 1, b - a - 1).c_str(), nullptr, 10);
    std::vector<BYTE> salt, want;
    // The upper bound limits how long a record can keep Pbkdf2 busy. A count without digits parses
    // as 0 and is refused.
    if (iter < 1 || iter > 10000000 || !Unhex(record.substr(b + 1, c - b - 1), salt) ||
        !Unhex(record.substr(c + 1), want) || want.size() != 32)
        return false;
    const std::vector<BYTE> got = Pbkdf2(password, salt, static_cast<int>(iter));
    BYTE diff = 0;
    for (int i = 0; i < 32; ++i) diff |= got[i] ^ want[i];
    return diff == 0;
}

// Connect strings: ";KEY=value;KEY=value", keys without case.
CString ConnectValue(const char* connect, const char* key, bool* found) {
    if (found) *found = false;
    std::string s = connect ? connect : "";
    std::size_t pos = 0;
    // The <= lets a last empty part be visited too. For ";PWD=x", of length 6, the parts are ""
    // and "PWD=x"; pos then becomes 7 and the loop ends.
    while (pos <= s.size()) {
        std::size_t end = s.find(';', pos);
        if (end == std::string::npos) end = s.size();
        const std::string part = s.substr(pos, end - pos);
        const std::size_t eq = part.find('=');
        if (eq != std::string::npos) {
            std::string k = part.substr(0, eq);
            while (!k.empty() && k.front() == ' ') k.erase(k.begin());
            while (!k.empty() && k.back() == ' ') k.pop_back();
            if (EqualNoCase(k.c_str(), key)) {
                if (found) *found = true;
                // The first match wins. Only the key was trimmed, so the value keeps its spaces
                // and later equals signs: K=a=b gives a=b.
                return CString(part.substr(eq + 1));
            }
        }
        pos = end + 1;
    }
    return CString();
}

CString ConnectWithoutPassword(const char* connect) {
    std::string s = connect ? connect : "";
    std::string out;
    std::size_t pos = 0;
    bool first = true;
    while (pos <= s.size()) {
        std::size_t end = s.find(';', pos);
        if (end == std::string::npos) end = s.size();
        const std::string part = s.substr(pos, end - pos);
        std::string k = part.substr(0, part.find('='));
        while (!k.empty() && k.front() == ' ') k.erase(k.begin());
        while (!k.empty() && k.back() == ' ') k.pop_back();
        if (!EqualNoCase(k.c_str(), "PWD")) {
            if (!first) out += ';';
            out += part;
        }
        first = false;
        pos = end + 1;
    }
    return CString(out);
}

// ---------------------------------------------------------------------------------------------
// Patterns: * any run, ? one character, # one digit, [set] / [!set] with ranges; no case.

namespace {

// Matches one pattern element (not a star) against the character c: the element's length when
// it matches, 0 when it does not, -1 for an unclosed set (which matches nothing).
int MatchOne(const char* p, char c) {
    if (*p == '?') return 1;
    if (*p == '#') return (c >= '0' && c <= '9') ? 1 : 0;
    if (*p != '[') return Lower(*p) == Lower(c) ? 1 : 0;
    const char* q = p + 1;
    bool negate = false;
    if (*q == '!') {
        negate = true;
        ++q;
    }
    bool hit = false;
    // A ] directly after [ or [! is an ordinary member, so "[]a]" matches ] or a.
    bool firstInSet = true;
    while (*q && (*q != ']' || firstInSet)) {
        char lo = *q, hi = *q;
        if (q[1] == '-' && q[2] && q[2] != ']') {
            hi = q[2];
            q += 3;
        } else {
            ++q;
        }
        const char lc = Lower(c);
        // The range is tried folded and as written. Folding alone would turn [Z-a] into the empty
        // z to a and miss the underscore, which lies between Z and a.
        if ((lc >= Lower(lo) && lc <= Lower(hi)) || (c >= lo && c <= hi)) hit = true;
        firstInSet = false;
    }
    if (*q != ']') return -1;
    return hit != negate ? static_cast<int>(q + 1 - p) : 0;
}

}  // namespace

// Every element other than a star takes one character, so on a mismatch only the last star
// needs to take one character more: time bounded by pattern length times text length.
bool LikeMatch(const char* p, const char* t) {
    const char* star = nullptr;  // pattern just after the last star
    const char* mark = nullptr;  // text that star stopped at
    // With pattern *ab and text aab, the star sets mark to 0, a matches and b fails; p goes back
    // to ab and t moves to 1, where both letters match.
    while (*t) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            star = p;
            mark = t;
            continue;
        }
        const int n = *p ? MatchOne(p, *t) : 0;
        if (n < 0) return false;
        if (n > 0) {
            p += n;
            ++t;
            continue;
        }
        if (!star) return false;
        p = star;
        t = ++mark;
    }
    while (*p == '*') ++p;
    // The text is used up, so only stars may remain in the pattern: "a?" fails on "a".
    return *p == 0;
}

namespace {

void LikeFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The pattern comes first and the text second. Null in either gives Null, as SQL comparisons
    // do, and the "= 1" that CompileNode writes then does not select the row.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* pat = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const char* txt = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(ctx, pat && txt && LikeMatch(pat, txt) ? 1 : 0);
}

}  // namespace

void RegisterFunctions(sqlite3* db) {
    // Registration belongs to one connection, so each needs its own call. The deterministic flag
    // promises SQLite equal results for equal arguments, which LikeMatch keeps by using nothing
    // else.
    sqlite3_create_function(db, "tessdao_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunc, nullptr,
                            nullptr);
}

// ---------------------------------------------------------------------------------------------
// Filters.

namespace {

// Appends the SQL for n and its subtree to out. Values join binds in the order their ? marks are
// written, left child before right, and must be bound in that order. Parentheses around each
// compound piece keep nesting from changing precedence.
void CompileNode(const CDaoFilter::Node* n, const TableDef& t, CompiledFilter& out) {
    auto field = [&](const CString& name) -> const FieldDef& {
        const int i = t.FindField(name);
        if (i < 0) AfxThrowDaoError(DAOERR_UNKNOWN_FIELD_IN_EXPRESSION, name);
        return t.fields[static_cast<std::size_t>(i)];
    };
    switch (n->kind) {
        case CDaoFilter::kAll: out.sql += "1"; break;
        case CDaoFilter::kCompare: {
            const FieldDef& f = field(n->field);
            static const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
            const char* op = nullptr;
            // op ends up pointing into the list above, so only one of those six operators can
            // reach the SQL text.
            for (const char* o : ops)
                if (n->op == o) op = o;
            if (!op) AfxThrowDaoError(DAOERR_INVALID_ARGUMENT);
            // A value outside a number field's range is still a value to compare with, and a
            // value of the wrong kind is a mismatch in the criteria.
            COleVariant v;
            try {
                if (f.type == dbByte || f.type == dbInteger || f.type == dbLong || f.type == dbSingle) {
                    // Widening keeps 300 usable against a dbByte field, whose own type would
                    // overflow, and keeps 2.5 from being rounded to 2.
                    FieldDef wide = f;
                    wide.type = dbDouble;
                    v = ConvertForField(n->value, wide, false);
                } else {
                    v = ConvertForField(n->value, f, false);
                }
            } catch (const CDaoException&) {
                AfxThrowDaoError(3464, f.name);
            }
            if (v.IsNull()) {
                out.sql += "0";  // a comparison with Null selects nothing
                break;
            }
            out.sql += "(" + Quote(f.name) + " " + op + " ?)";
            out.binds.push_back(v);
            break;
        }
        case CDaoFilter::kLike: {
            const FieldDef& f = field(n->field);
            out.sql += "(tessdao_like(?, " + Quote(f.name) + ") = 1)";
            out.binds.push_back(n->value);
            break;
        }
        case CDaoFilter::kIsNull: out.sql += "(" + Quote(field(n->field).name) + " IS NULL)"; break;
        case CDaoFilter::kNotNull: out.sql += "(" + Quote(field(n->field).name) + " IS NOT NULL)"; break;
        case CDaoFilter::kBitsSet:
        case CDaoFilter::kBitsClear: {
            const FieldDef& f = field(n->field);
            if (f.type != dbInteger && f.type != dbLong && f.type != dbByte && f.type != dbBoolean)
                AfxThrowDaoError(DAOERR_TYPE_CONVERSION, f.name);
            // kBitsSet has two ? marks, so the mask is bound twice. With mask 6, a stored 7 gives
            // 6 and matches, while 5 gives 4 and does not.
            out.sql += "((" + Quote(f.name) + " & ?) " + (n->kind == CDaoFilter::kBitsSet ? "= ?)" : "= 0)");
            out.binds.push_back(n->value);
            if (n->kind == CDaoFilter::kBitsSet) out.binds.push_back(n->value);
            break;
        }
        case CDaoFilter::kAnd:
        case CDaoFilter::kOr:
            out.sql += "(";
            CompileNode(n->left.get(), t, out);
            out.sql += n->kind == CDaoFilter::kAnd ? " AND " : " OR ";
            CompileNode(n->right.get(), t, out);
            out.sql += ")";
            break;
        case CDaoFilter::kNot:
            // A comparison on a Null field is unknown; coalesce turns that into 0, so NOT yields 1
            // and the row is selected. Without it such rows would be missing from both the
            // condition and its negation.
            out.sql += "(NOT coalesce(";
            CompileNode(n->left.get(), t, out);
            out.sql += ", 0))";
            break;
    }
}

}  // namespace

CompiledFilter CompileFilter(const CDaoFilter& filter, const TableDef& table) {
    CompiledFilter out;
    // A filter without a node gives empty SQL, not "1", so callers must allow for that when they
    // build a WHERE clause.
    if (filter.GetNode()) CompileNode(filter.GetNode(), table, out);
    return out;
}

}  // namespace tessdao

// ---------------------------------------------------------------------------------------------
