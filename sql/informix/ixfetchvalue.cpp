// Column values stored into host variables: through the value layer
// by the column's type, the common pairs directly, BYTE and TEXT into
// their locators.

#include "sql/informix/ixvalues.h"

#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/file.h"
#include "sql/informix/ixconvert.h"
#include "sql/informix/ixoperand.h"
#include "values/datetime.h"
#include "values/mydec.h"

namespace {

// A column value as a value of the run-time, by its column's type.
struct Source {
    // ft describes the value that f points at. For text, decimal, datetime and interval values f
    // also points at this Source's own text or ft, so a Source must stay where it was filled for
    // as long as f is used.
    FieldType ft{};
    Field f{};
    // Holds the stored value in every case that is not text; aligned to 8 bytes so fieldStore and
    // the copied decimal and datetime structs sit at a suitable address.
    alignas(8) char store[DATETIME_SIZE + 8];
    std::string text;
};

// A negative type counts as text too, so ixFetch's char fast path accepts such columns and
// makeSource leaves their text unparsed.
bool isTextColumn(int type) {
    return type < 0 || type == SQLCHAR || type == SQLNCHAR || type == SQLVCHAR ||
           type == SQLNVCHAR || type == SQLTEXT || type == SQLBYTES;
}

// Copies the n bytes so the Source owns them, and describes them as a CHAR of exactly n bytes with
// f pointing into text.
void sourceText(Source& s, const char* p, int n) {
    s.text.assign(p, static_cast<size_t>(n));
    s.ft = {TY_char, n, 0, nullptr, nullptr};
    s.f = {s.text.data(), &s.ft};
}

// A value of a DECIMAL or MONEY column as a decimal rounded to the
// column's scale: its exact text, an integer, or a REAL (the column holds
// its values as floating point: the 15 digits SQLite keeps); false for
// another value.
bool columnDecimal(sqlite3_value* value, const IxColumn& col, decimal* d) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_TEXT:
            if (ascToDecimal(d, reinterpret_cast<const char*>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value), 0, 0) != 0)
                return false;
            break;
        case SQLITE_INTEGER:
            ixInt64Decimal(sqlite3_value_int64(value), d);
            break;
        case SQLITE_FLOAT: {
            double x = sqlite3_value_double(value);
            // Infinity and NaN have no decimal, so they are refused before pdeccvreal is asked.
            if (!std::isfinite(x) || pdeccvreal(x, d, 15) != 0)
                return false;
            break;
        }
        default:
            return false;
    }
    // The low byte of the column length holds the scale. DEC_FLOATING leaves the value unrounded;
    // a low byte of 2 rounds to two digits after the point.
    int scale = col.length & 0xFF;
    // A decimal that came out null is refused like any other failure, so the caller falls back.
    if (decIsNull(d))
        return false;
    if (scale != DEC_FLOATING && decRound(d, 32, scale) != 0)
        return false;
    return true;
}

// 0, or a conversion code of the stored text.
int makeSource(sqlite3_value* value, const IxColumn& col, Source& s) {
    int storage = sqlite3_value_type(value);
    // DECIMAL and MONEY columns are tried first, whatever the storage class; when columnDecimal
    // refuses the value, the paths below take it by its storage.
    if (col.type == SQLDECIMAL || col.type == SQLMONEY) {
        // A value of the column's own precision and scale.
        decimal d;
        if (columnDecimal(value, col, &d)) {
            // Described with the column's own length, so the value layer sees the column's
            // precision and scale rather than those of the stored value.
            std::memcpy(s.store, &d, sizeof d);
            s.ft = {col.type == SQLMONEY ? TY_MONEY : TY_DECIMAL, DECIMAL_SIZE, col.length, nullptr,
                    nullptr};
            s.f = {s.store, &s.ft};
            return 0;
        }
    }
    // Text stored in a typed column: dates, datetimes and intervals are parsed. When parsing
    // fails, and for every other type, the text itself is the source and the value layer converts
    // it.
    if (storage == SQLITE_TEXT && !isTextColumn(col.type)) {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        int n = sqlite3_value_bytes(value);
        switch (col.type) {
            case SQLDATE: {
                int32_t day;
                if (!ixDateParse(p, n, &day))
                    break;
                fieldStore(s.store, day);
                s.f = {s.store, &Field::FT_Date};
                return 0;
            }
            case SQLDTIME:
            case SQLINTERVAL: {
                Datetime dt;
                // The qualifier must be set before parsing; the same Datetime storage is parsed as
                // an interval through the cast.
                dt.qual = static_cast<uint16_t>(col.length);
                int rc = col.type == SQLDTIME ? datetimeCvAsc(p, static_cast<unsigned>(n), &dt)
                                              : intervalCvAsc(p, static_cast<unsigned>(n),
                                                              reinterpret_cast<Interval*>(&dt));
                if (rc != 0)
                    break;
                std::memcpy(s.store, &dt, sizeof dt);
                s.ft = {col.type == SQLDTIME ? TY_DATETIME : TY_INTERVAL, DATETIME_SIZE, col.length,
                        nullptr, nullptr};
                s.f = {s.store, &s.ft};
                return 0;
            }
            default:
                break;
        }
        sourceText(s, p, n);
        return 0;
    }
    switch (storage) {
        case SQLITE_INTEGER: {
            sqlite3_int64 x = sqlite3_value_int64(value);
            // Integers that fit an INT pass as one. INT32_MIN itself and wider values go through a
            // DECIMAL of 19 digits and scale 0; 5000000000, for example, becomes the text
            // "5000000000" and then a decimal.
            if (x > INT32_MIN && x <= INT32_MAX) {
                fieldStore(s.store, static_cast<int32_t>(x));
                s.f = {s.store, &Field::FT_long};
            } else {
                char buf[32];
                int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
                decimal d;
                // The digits of a 64-bit integer always make a decimal.
                static_cast<void>(ascToDecimal(&d, buf, n, 0, 0));
                std::memcpy(s.store, &d, sizeof d);
                s.ft = {TY_DECIMAL, DECIMAL_SIZE, qualDecMake(19, 0), nullptr, nullptr};
                s.f = {s.store, &s.ft};
            }
            return 0;
        }
        case SQLITE_FLOAT:
            fieldStore(s.store, sqlite3_value_double(value));
            s.f = {s.store, &Field::FT_double};
            return 0;
        // Blobs, and text in a text column, are taken as bytes. An empty blob gives a null
        // pointer, which is read as an empty string.
        default: {
            const char* p = static_cast<const char*>(sqlite3_value_blob(value));
            sourceText(s, p ? p : "", sqlite3_value_bytes(value));
            return 0;
        }
    }
}

// Stores the bytes of a value into a locator: in memory (the buffer
// replaced) or into its file (the file's content replaced).
int fetchLocator(sqlite3_value* value, loc_t* loc) {
    // A null value is written as zero bytes, with size and indicator set to -1.
    bool null = sqlite3_value_type(value) == SQLITE_NULL;
    const char* bytes = null ? nullptr : static_cast<const char*>(sqlite3_value_blob(value));
    int size = null ? 0 : sqlite3_value_bytes(value);
    if (loc->loc_loctype == LOCFNAME) {
        const char* name = loc->lc_union.lc_file.lc_fname;
        // A file locator without a name is left as it is, and this counts as success.
        if (!name)
            return 0;
        // The file is created or truncated, so its earlier content is replaced even by a null
        // value.
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        if (fileWriteAll(fd, bytes, static_cast<size_t>(size), false, fileRetryAtOnce) != 0) {
            close(fd);
            return -1;
        }
        if (close(fd) != 0)
            return -1;
        loc->loc_indicator = null ? -1 : 0;
        loc->loc_size = null ? -1 : size;
        loc->loc_status = 0;
        return 0;
    }
    // The old buffer is released first, so the locator holds only the buffer set below, or none
    // for a null.
    std::free(loc->lc_union.lc_mem.lc_buffer);
    loc->lc_union.lc_mem.lc_buffer = nullptr;
    loc->lc_union.lc_mem.lc_currdata_p = nullptr;
    if (null) {
        loc->lc_union.lc_mem.lc_bufsize = -1;
        loc->loc_size = -1;
        loc->loc_indicator = -1;
        loc->loc_status = 0;
        return 0;
    }
    // At least one byte is allocated so that an empty value still gets a buffer; bufsize and size
    // stay 0.
    char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(size > 0 ? size : 1)));
    if (size > 0)
        std::memcpy(buf, bytes, static_cast<size_t>(size));
    loc->lc_union.lc_mem.lc_buffer = buf;
    loc->lc_union.lc_mem.lc_currdata_p = buf;
    loc->lc_union.lc_mem.lc_bufsize = size;
    loc->loc_size = size;
    loc->loc_indicator = 0;
    loc->loc_status = 0;
    return 0;
}

// Marks the host variable null in its own host type, through a Field laid over v.sqldata.
void nullHost(const sqlvar_struct& v) {
    FieldType ft = ixHostType(v);
    Field f = {v.sqldata, &ft};
    f.initNull();
}

}  // namespace

int ixFetch(sqlite3_value* value, const IxColumn& col, sqlvar_struct& v, bool* cut) {
    int storage = sqlite3_value_type(value);
    // Locators are checked before null, so a null BYTE or TEXT value reaches fetchLocator and gets
    // its indicator -1 there.
    if (ixIsLocator(v))
        return fetchLocator(value, reinterpret_cast<loc_t*>(v.sqldata));
    if (storage == SQLITE_NULL) {
        nullHost(v);
        return 0;
    }
    // The common pairs without a detour through the value layer.
    switch (v.sqltype) {
        case CLONGTYPE:
        case CINTTYPE:
            // Only integer storage takes this path. INT32_MIN is outside the accepted range and
            // reports DEC_ERR_LONG, like an overflow.
            if (storage == SQLITE_INTEGER) {
                sqlite3_int64 x = sqlite3_value_int64(value);
                if (x <= INT32_MIN || x > INT32_MAX)
                    return DEC_ERR_LONG;
                fieldStore(v.sqldata, static_cast<int32_t>(x));
                return 0;
            }
            break;
        case CSHORTTYPE:
            if (storage == SQLITE_INTEGER) {
                sqlite3_int64 x = sqlite3_value_int64(value);
                if (x <= INT16_MIN || x > INT16_MAX)
                    return DEC_ERR_SHORT;
                fieldStore(v.sqldata, static_cast<int16_t>(x));
                return 0;
            }
            break;
        case CFIXCHARTYPE:
        case CVCHARTYPE:
            if (storage == SQLITE_TEXT && isTextColumn(col.type)) {
                const char* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
                int n = sqlite3_value_bytes(value);
                // A fixed CHAR fills all sqllen bytes, while a VARCHAR keeps one for the
                // terminator. With sqllen 5, CHAR copies "ab" and pads three blanks; VARCHAR
                // copies four bytes of "abcdef" and puts a NUL at index 4.
                int room = v.sqltype == CFIXCHARTYPE ? v.sqllen : v.sqllen - 1;
                // With no room nothing is written and no cut is reported.
                if (room <= 0)
                    return 0;
                // The cut is judged on ixClippedLength rather than the raw byte count, while the
                // copy itself takes the first room bytes.
                if (ixClippedLength(p, n) > room)
                    *cut = true;
                int copy = n < room ? n : room;
                std::memcpy(v.sqldata, p, static_cast<size_t>(copy));
                if (v.sqltype == CFIXCHARTYPE)
                    std::memset(v.sqldata + copy, ' ', static_cast<size_t>(room - copy));
                else
                    v.sqldata[copy] = '\0';
                return 0;
            }
            break;
        case CDECIMALTYPE:
        case CMONEYTYPE:
            if (col.type == SQLDECIMAL || col.type == SQLMONEY) {
                decimal d;
                // When columnDecimal refuses the value, the general path below tries it again.
                if (columnDecimal(value, col, &d)) {
                    std::memcpy(v.sqldata, &d, sizeof d);
                    return 0;
                }
            }
            break;
        case CDATETYPE:
            if (storage == SQLITE_TEXT && col.type == SQLDATE) {
                int32_t day;
                if (ixDateParse(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                sqlite3_value_bytes(value), &day)) {
                    fieldStore(v.sqldata, day);
                    return 0;
                }
            }
            break;
        default:
            break;
    }
    // Every pair not served above: the value first becomes a run-time value by the column's type,
    // then is assigned to a Field over the host storage in the host's type.
    Source s;
    int rc = makeSource(value, col, s);
    if (rc != 0)
        return rc;
    FieldType ft = ixHostType(v);
    // A host of list type cannot take a column value and is refused with FIELD_ERR_TYPE.
    if (ft.type == TY_List)
        return FIELD_ERR_TYPE;
    Field target = {v.sqldata, &ft};
    // Only text going into a char host is checked for cutting here; its room follows the same CHAR
    // and VARCHAR rule as the fast path.
    if (s.f.type->type == TY_char && (ft.type == TY_char || ft.type == TY_VARCHAR)) {
        int room = ft.type == TY_char ? ft.len : ft.len - 1;
        if (ixClippedLength(s.text.data(), static_cast<int>(s.text.size())) > room)
            *cut = true;
    }
    return target.assign(&s.f);
}
