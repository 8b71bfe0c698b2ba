// Host variables bound as statement parameters: each in its stored form
// (ixvalues.h), converted first to the type of the column it goes into
// when that is known.

#include "sql/informix/ixvalues.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sql/informix/ixconvert.h"
#include "values/datetime.h"
#include "values/mydec.h"

// A text of the storage of a host variable of a text type: its length up
// to a NUL within max bytes.
static int textLength(const char* p, int max) {
    // A max of zero or less searches nothing and returns max itself; without a NUL the full max
    // bytes count.
    const void* nul = std::memchr(p, '\0', static_cast<size_t>(max > 0 ? max : 0));
    return nul ? static_cast<int>(static_cast<const char*>(nul) - p) : max;
}

// The whole content of a file, malloc'ed; false when it cannot be read.
static bool readWholeFile(const char* name, char** data, size_t* size) {
    // The buffer starts at 4096 bytes and doubles whenever full; an interrupted read is retried,
    // and any other failure frees the buffer. On success the caller owns the malloc'ed buffer,
    // which is not NUL-terminated; an empty file gives size 0.
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t cap = 4096, n = 0;
    char* buf = static_cast<char*>(std::malloc(cap));
    for (;;) {
        if (n == cap) {
            cap *= 2;
            char* bigger = static_cast<char*>(std::realloc(buf, cap));
            if (!bigger) {
                std::free(buf);
                close(fd);
                return false;
            }
            buf = bigger;
        }
        ssize_t got = read(fd, buf + n, cap - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::free(buf);
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        n += static_cast<size_t>(got);
    }
    close(fd);
    *data = buf;
    *size = n;
    return true;
}

// A BYTE or TEXT value; room >= 0 cuts it to that many bytes, clip then
// drops its trailing blanks (the stored form of a CHAR column).
static int bindLocator(sqlite3_stmt* st, int i, const loc_t* loc, bool text, int room = -1,
                       bool clip = false) {
    // An indicator of -1, an unreadable file, a negative memory size or a null buffer all bind
    // NULL.
    if (!loc || loc->loc_indicator == -1)
        return sqlite3_bind_null(st, i);
    const char* bytes = nullptr;
    size_t size = 0;
    char* owned = nullptr;
    if (loc->loc_loctype == LOCFNAME) {
        if (!loc->lc_union.lc_file.lc_fname ||
            !readWholeFile(loc->lc_union.lc_file.lc_fname, &owned, &size))
            return sqlite3_bind_null(st, i);
        bytes = owned;
    } else {
        if (loc->loc_size < 0 || !loc->lc_union.lc_mem.lc_buffer)
            return sqlite3_bind_null(st, i);
        bytes = loc->lc_union.lc_mem.lc_buffer;
        size = static_cast<size_t>(loc->loc_size);
    }
    // The cut comes before the clip: room 5 with clip turns "ab   xyz" into "ab   " and then "ab".
    if (room >= 0 && size > static_cast<size_t>(room))
        size = static_cast<size_t>(room);
    if (clip)
        size = static_cast<size_t>(ixClippedLength(bytes, static_cast<int>(size)));
    // A buffer read from a file is handed to SQLite with free as its destructor; a memory buffer
    // is copied.
    int rc = !text ? sqlite3_bind_blob64(st, i, bytes, size, owned ? std::free : SQLITE_TRANSIENT)
                   : sqlite3_bind_text64(st, i, bytes, size, owned ? std::free : SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
    return rc;
}

// A TEXT host variable.
static bool isTextLocator(const sqlvar_struct& v) {
    // A TEXT entry directly, or a C locator whose own type is TEXT.
    return v.sqltype == SQLTEXT || (v.sqltype == CLOCATORTYPE && v.sqldata &&
                                    reinterpret_cast<const loc_t*>(v.sqldata)->loc_type == SQLTEXT);
}

int ixBind(sqlite3_stmt* st, int i, const sqlvar_struct& v, bool serial) {
    const char* p = v.sqldata;
    switch (v.sqltype) {
        case CCHARTYPE:
        case CFIXCHARTYPE:
        case CVCHARTYPE: {
            int len = textLength(p, v.sqltype == CVCHARTYPE ? v.sqllen : v.sqllen);
            // An empty text, or one starting with NUL, binds NULL; only fixed-length CHAR loses
            // its trailing blanks.
            if (len == 0 || p[0] == '\0')
                return sqlite3_bind_null(st, i);
            if (v.sqltype == CFIXCHARTYPE)
                len = ixClippedLength(p, len);
            // With serial set, a zero value ("0", 0 or a decimal with no digits) binds NULL
            // instead.
            if (serial && len == 1 && p[0] == '0')
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_text(st, i, p, len, SQLITE_TRANSIENT);
        }
        case CSHORTTYPE: {
            int16_t x = fieldLoad<int16_t>(p);
            if (isNullShort(x) || (serial && x == 0))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_int(st, i, x);
        }
        case CINTTYPE:
        case CLONGTYPE: {
            // INT and LONG host values are both read as 32-bit integers.
            int32_t x = fieldLoad<int32_t>(p);
            if (isNullLong(x) || (serial && x == 0))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_int(st, i, x);
        }
        case CFLOATTYPE: {
            float x = fieldLoad<float>(p);
            if (isNullFloat(x))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_double(st, i, x);
        }
        case CDOUBLETYPE: {
            double x = fieldLoad<double>(p);
            if (isNullDouble(x))
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_double(st, i, x);
        }
        case CDECIMALTYPE:
        case CMONEYTYPE: {
            decimal d;
            std::memcpy(&d, p, sizeof d);
            if (decIsNull(&d) || (serial && d.count == 0))
                return sqlite3_bind_null(st, i);
            // DECIMAL and MONEY go in as decimal text.
            std::string text = ixDecimalText(d);
            return sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
        case CDATETYPE: {
            int32_t day = fieldLoad<int32_t>(p);
            if (day == NULL_DATE)
                return sqlite3_bind_null(st, i);
            std::string text = ixDateText(day);
            return sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
        case CDTIMETYPE:
        case CINVTYPE: {
            Datetime dt;
            std::memcpy(&dt, p, sizeof dt);
            if (decIsNull(&dt.dec))
                return sqlite3_bind_null(st, i);
            char buf[64];
            // A DATETIME or INTERVAL that produces no text binds NULL.
            int n = ixTimeText(dt, v.sqltype == CDTIMETYPE, buf, sizeof buf);
            if (n <= 0)
                return sqlite3_bind_null(st, i);
            return sqlite3_bind_text(st, i, buf, n, SQLITE_TRANSIENT);
        }
        default:
            if (ixIsLocator(v))
                return bindLocator(st, i, reinterpret_cast<const loc_t*>(p), isTextLocator(v));
            // A type code that is neither handled above nor a locator is a mismatch.
            return SQLITE_MISMATCH;
    }
}

namespace {

// The host description of a value of run-time type ft over data.
sqlvar_struct hostOf(const FieldType& ft, char* data) {
    // DATETIME and every type not listed (INTERVAL falls here as CINVTYPE) carry the qualifier in
    // sqllen instead of the length.
    sqlvar_struct v{};
    v.sqldata = data;
    v.sqllen = ft.len;
    switch (ft.type) {
        case TY_char:
            v.sqltype = CFIXCHARTYPE;
            break;
        case TY_VARCHAR:
            v.sqltype = CVCHARTYPE;
            break;
        case TY_SMALLINT:
            v.sqltype = CSHORTTYPE;
            break;
        case TY_INTEGER:
            v.sqltype = CLONGTYPE;
            break;
        case TY_SMALLFLOAT:
            v.sqltype = CFLOATTYPE;
            break;
        case TY_FLOAT:
            v.sqltype = CDOUBLETYPE;
            break;
        case TY_DECIMAL:
            v.sqltype = CDECIMALTYPE;
            break;
        case TY_MONEY:
            v.sqltype = CMONEYTYPE;
            break;
        case TY_DATE:
            v.sqltype = CDATETYPE;
            break;
        case TY_DATETIME:
            v.sqltype = CDTIMETYPE;
            v.sqllen = ft.qual;
            break;
        default:
            v.sqltype = CINVTYPE;
            v.sqllen = ft.qual;
            break;
    }
    return v;
}

// True when a host value goes into the column as it stands.
bool natural(const sqlvar_struct& v, const SqlColType& c) {
    // True for BYTE and TEXT columns and for locators. Numbers need a column wide enough, DATETIME
    // and INTERVAL an equal qualifier, and DECIMAL and MONEY a floating column.
    if (c.type == SQLBYTES || c.type == SQLTEXT || ixIsLocator(v))
        return true;
    switch (v.sqltype) {
        case CSHORTTYPE:
            return c.type == SQLSMINT || c.type == SQLINT || c.type == SQLSERIAL ||
                   c.type == SQLFLOAT || c.type == SQLSMFLOAT;
        case CINTTYPE:
        case CLONGTYPE:
            return c.type == SQLINT || c.type == SQLSERIAL || c.type == SQLFLOAT ||
                   c.type == SQLSMFLOAT;
        case CFLOATTYPE:
        case CDOUBLETYPE:
            return c.type == SQLFLOAT || c.type == SQLSMFLOAT;
        case CDATETYPE:
            return c.type == SQLDATE;
        case CDTIMETYPE:
            return c.type == SQLDTIME && c.length == v.sqllen;
        case CINVTYPE:
            return c.type == SQLINTERVAL && c.length == v.sqllen;
        case CDECIMALTYPE:
        case CMONEYTYPE:
            return (c.type == SQLDECIMAL || c.type == SQLMONEY) &&
                   (c.length & 0xFF) == DEC_FLOATING;
        case CCHARTYPE:
        case CFIXCHARTYPE:
        case CVCHARTYPE: {
            // CHAR compares the clipped length, VARCHAR the unclipped one against the low byte of
            // the column length: "ab  " fits CHAR(2) but not VARCHAR(3).
            int len = ixClippedLength(v.sqldata, textLength(v.sqldata, v.sqllen));
            if (c.type == SQLCHAR || c.type == SQLNCHAR)
                return len <= c.length;
            if (c.type == SQLVCHAR || c.type == SQLNVCHAR)
                return textLength(v.sqldata, v.sqllen) <= (c.length & 0xFF);
            return false;
        }
        default:
            return false;
    }
}

}  // namespace

int ixBindColumn(sqlite3_stmt* st, int i, const sqlvar_struct& v, bool serial,
                 const SqlColType& column) {
    // A TEXT value goes into a character column cut to its length, as
    // every other text does.
    bool clip = false;
    // room is negative unless the column is a character column.
    int room = ixCharColumnRoom(column, &clip);
    if (room >= 0 && ixIsLocator(v) && isTextLocator(v))
        return bindLocator(st, i, reinterpret_cast<const loc_t*>(v.sqldata), true, room, clip);
    FieldType cft = ixColumnFieldType(column);
    // A column of unknown type, a list-typed column or a natural fit binds the host value
    // unconverted.
    if (column.type < 0 || cft.type == TY_List || natural(v, column))
        return ixBind(st, i, v, serial);
    FieldType hft = ixHostType(v);
    if (hft.type == TY_List)
        return ixBind(st, i, v, serial);
    // A DECIMAL or MONEY variable converts with its own scale (1.125 of a
    // DECIMAL(8,3) is the text 1.125, 1.5 of a DECIMAL(16,4) 1.5000).
    if ((hft.type == TY_DECIMAL || hft.type == TY_MONEY) && v.sqlqual != 0)
        hft.qual = v.sqlqual;
    Field source = {v.sqldata, &hft};
    // A NULL host value binds NULL before any conversion.
    if (source.isNull())
        return sqlite3_bind_null(st, i);
    // An infinite or NaN FLOAT fits no DECIMAL or MONEY column (the
    // conversion alone would give NULL or an overflow).
    if ((column.type == SQLDECIMAL || column.type == SQLMONEY) &&
        (hft.type == TY_FLOAT || hft.type == TY_SMALLFLOAT) && !std::isfinite(source.the_double()))
        return FIELD_ERR_PRECISION;
    // The buffer holds the larger of the column type's length and DATETIME_SIZE, plus one zeroed
    // byte, so a text that fills cft.len is still followed by a NUL.
    std::vector<char> store(
        static_cast<size_t>(cft.len > DATETIME_SIZE ? cft.len : DATETIME_SIZE) + 1, '\0');
    Field target = {store.data(), &cft};
    // A failed assignment or a value that does not fit the column returns that code in place of an
    // SQLite result.
    int rc = target.assign(&source);
    if (rc == 0)
        rc = ixFitColumn(target);
    if (rc != 0)
        return rc;
    // The converted value is bound through ixBind with a host description of the column's type.
    return ixBind(st, i, hostOf(cft, store.data()), serial);
}
