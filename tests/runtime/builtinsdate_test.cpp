// Date and time builtins through the value stack, on a pinned clock.
#include <cstdlib>
#include <ctime>

#include "runtime/builtinsdate.h"
#include "tests/operators/opkit.h"
#include "values/datetime.h"

namespace {

// This clock is installed with dateSetClock; the 250000000 nanoseconds are a quarter second, which
// the YEAR TO FRACTION2 case shows as .25.
void pinnedClock(struct timespec* ts) {
    ts->tv_sec = 1781524800;  // 2026-06-15 12:00:00 UTC, a Monday
    ts->tv_nsec = 250000000;
}

class DateBuiltins : public OpTest {
protected:
    // TZ is forced to UTC and applied with tzset, so the pinned seconds give the same local day
    // and hour on every machine; TearDown unhooks the clock with nullptr.
    void SetUp() override {
        OpTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        dateSetClock(pinnedClock);
    }
    void TearDown() override {
        dateSetClock(nullptr);
        OpTest::TearDown();
    }
    // The result of a builtin that takes no argument.
    static Outcome call0(int (*fn)(int)) {
        // Clearing first means the outcome's status and class come only from this call. A
        // zero-argument builtin must return 1, its one pushed result, which take() then pops.
        clearException();
        EXPECT_EQ(fn(0), 1);
        return take();
    }
};

// Qualifiers built with dtQual from the first and last units; each is passed to a builtin as the
// text of a SMALLINT.
constexpr int YEAR_TO_MINUTE = dtQual(4, DU_YEAR, DU_MINUTE);
constexpr int YEAR_TO_FRACTION2 = dtQual(4, DU_YEAR, DU_FRACTION2);
constexpr int DAY_TO_HOUR = dtQual(3, DU_DAY, DU_HOUR);
constexpr int DAY2 = dtQual(2, DU_DAY, DU_DAY);

TEST_F(DateBuiltins, TheClockInEveryForm) {
    Outcome t = call0(rts_time);
    EXPECT_EQ(t.text, "12:00:00");
    Outcome today = call0(rts_today);
    EXPECT_EQ(today.type, TY_DATE);
    EXPECT_TRUE(valueIs(today, "2026-06-15"));
    EXPECT_EQ(call0(rts_getDate).text, "Mon Jun 15 2026");
    // rts_current takes the qualifier as its only argument and returns a DATETIME carrying exactly
    // that qualifier, cut to its units: HOUR TO MINUTE keeps 12:00 of the pinned time.
    for (auto [qual, text] : {std::pair{YEAR_TO_SECOND, "2026-06-15 12:00:00"},
                              std::pair{YEAR_TO_FRACTION2, "2026-06-15 12:00:00.25"},
                              std::pair{dtQual(2, DU_HOUR, DU_MINUTE), "12:00"}}) {
        Var q(Sm(std::to_string(qual).c_str()));
        Outcome o = builtin(rts_current, q);
        EXPECT_EQ(o.type, TY_DATETIME);
        EXPECT_EQ(o.f->the_Datetime()->qual, qual);
        EXPECT_TRUE(valueIs(o, text));
    }
}

// One row per call; a negative qual selects the one-argument form.
struct Convert {
    int (*fn)(int);
    Operand value;
    int qual;            // second argument, when the builtin takes one
    int type;            // result type
    const char* result;  // null: NULL
    int status;          // raised with class 4
};

// rts_date takes text, an INTEGER day number or a DATETIME. Unparsable text and a day that does
// not exist raise different statuses, while a NULL gives NULL with no error. rts_extend fills
// missing leading units from the pinned clock, so the HOUR TO MINUTE row gets the pinned day, and
// drops trailing ones, so 10:30:59 becomes 10:30. rts_units truncates -7.9 to -7 and rejects 123
// under DAY2.
TEST_F(DateBuiltins, ConversionsAndLiterals) {
    const Convert cases[] = {
        {rts_date, Ch(10, "2024-03-07"), -1, TY_DATE, "2024-03-07", 0},
        {rts_date, In("1"), -1, TY_DATE, "1900-01-01", 0},
        {rts_date, Dt(YEAR_TO_SECOND, "2024-03-07 10:30:00"), -1, TY_DATE, "2024-03-07", 0},
        {rts_date, Ch(5, "hello"), -1, TY_DATE, nullptr, -1218},
        {rts_date, Ch(10, "2023-02-29"), -1, TY_DATE, nullptr, -1206},
        {rts_date, Dat(nullptr), -1, TY_DATE, nullptr, 0},
        {rts_extend, Dat("2024-03-07"), YEAR_TO_MINUTE, TY_DATETIME, "2024-03-07 00:00", 0},
        {rts_extend, Dt(YEAR_TO_SECOND, "2024-03-07 10:30:59"), YEAR_TO_MINUTE, TY_DATETIME,
         "2024-03-07 10:30", 0},
        {rts_extend, Dt(dtQual(2, DU_HOUR, DU_MINUTE), "10:30"), YEAR_TO_MINUTE, TY_DATETIME,
         "2026-06-15 10:30", 0},
        {rts_extend, Ch(20, "2024-03-07 10:30"), YEAR_TO_MINUTE, TY_DATETIME, "2024-03-07 10:30",
         0},
        {rts_extend, Ch(20, "2024/03/07"), YEAR_TO_MINUTE, TY_DATETIME, nullptr, DT_ERR_SEPARATOR},
        {rts_extend, Dat(nullptr), YEAR_TO_MINUTE, TY_DATETIME, nullptr, 0},
        {rts_datetime, Ch(30, "2024-03-07 10:30:15"), YEAR_TO_SECOND, TY_DATETIME,
         "2024-03-07 10:30:15", 0},
        {rts_datetime, Txt("2024-13-07 10:30:15"), YEAR_TO_SECOND, TY_DATETIME, nullptr,
         DT_ERR_RANGE},
        {rts_datetime, Txt("2024-03-07 10:30:15 x"), YEAR_TO_SECOND, TY_DATETIME, nullptr,
         DT_ERR_EXTRA},
        {rts_interval, Txt("5 03"), DAY_TO_HOUR, TY_INTERVAL, "5 03", 0},
        {rts_interval, Ch(12, "-1 01:00:00"), DAY_TO_SECOND, TY_INTERVAL, "-1 01:00:00", 0},
        {rts_interval, Txt("five"), DAY_TO_HOUR, TY_INTERVAL, nullptr, DT_ERR_SEPARATOR},
        {rts_interval, Txt("5 03 7"), DAY_TO_HOUR, TY_INTERVAL, nullptr, DT_ERR_EXTRA},
        {rts_units, In("5"), DAY2, TY_INTERVAL, "5", 0},
        {rts_units, Dec("-7.9"), dtQual(3, DU_HOUR, DU_HOUR), TY_INTERVAL, "-7", 0},
        {rts_units, In("123"), DAY2, TY_INTERVAL, nullptr, DT_ERR_RANGE},
        {rts_units, In(nullptr), DAY2, TY_INTERVAL, nullptr, 0},
        {rts_units, Ch(3, "x"), DAY2, TY_INTERVAL, nullptr, -1213},
    };
    for (const Convert& c : cases) {
        Var v(c.value), q(Sm(std::to_string(c.qual).c_str()));
        Outcome o = c.qual < 0 ? builtin(c.fn, v) : builtin(c.fn, v, q);
        SCOPED_TRACE(c.value.text ? c.value.text : "NULL");
        EXPECT_EQ(o.type, c.type);
        EXPECT_TRUE(valueIs(o, c.result));
        EXPECT_EQ(o.status, c.status);
        // An error row must leave class EXC_ERROR, and a clean row class 0.
        EXPECT_EQ(o.cls, c.status ? EXC_ERROR : 0);
        // The result's first two bytes are its qualifier; this holds for the NULL rows too, so a
        // NULL result is still qualified.
        if (c.qual >= 0) {
            EXPECT_EQ(fieldLoad<uint16_t>(o.f->data), c.qual);
        }
    }
}

// rts_mdy takes month, day and year as SMALLINTs. It returns NULL, not an error, for a day that
// does not exist (29 February outside a leap year, month 13) or for a NULL part.
TEST_F(DateBuiltins, MdyBuildsOnlyDatesThatExist) {
    struct Case {
        const char *m, *d, *y, *result;
    } cases[] = {
        {"2", "29", "2024", "2024-02-29"}, {"2", "29", "2023", nullptr},
        {"13", "1", "2024", nullptr},      {"12", "31", "1899", "1899-12-31"},
        {nullptr, "1", "2024", nullptr},
    };
    for (const Case& c : cases) {
        Var m(Sm(c.m)), d(Sm(c.d)), y(Sm(c.y));
        Outcome o = builtin(rts_mdy, m, d, y);
        EXPECT_EQ(o.type, TY_DATE);
        EXPECT_TRUE(valueIs(o, c.result)) << (c.m ? c.m : "NULL") << "/" << c.d << "/" << c.y;
    }
}

// Each of the four builtins returns a SMALLINT. The Sunday before the pinned Monday gives weekday
// 0, and a NULL date gives NULL from all four.
TEST_F(DateBuiltins, PartsOfADate) {
    struct Case {
        Operand date;
        const char *day, *month, *year, *weekday;
    } cases[] = {
        {Dat("2024-03-07"), "7", "3", "2024", "4"},
        {Dat("1900-01-01"), "1", "1", "1900", "1"},
        {Dat("2000-01-01"), "1", "1", "2000", "6"},
        {Ch(10, "2024-02-29"), "29", "2", "2024", "4"},
        {Dt(YEAR_TO_DAY, "2026-06-14"), "14", "6", "2026", "0"},
        {Dat(nullptr), nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Parallel arrays: want[k] is the expected result of fns[k].
        int (*fns[4])(int) = {rts_day, rts_month, rts_year, rts_weekday};
        const char* want[4] = {c.day, c.month, c.year, c.weekday};
        for (int k = 0; k < 4; k++) {
            Var v(c.date);
            Outcome o = builtin(fns[k], v);
            EXPECT_EQ(o.type, TY_SMALLINT);
            EXPECT_TRUE(valueIs(o, want[k]))
                << (c.date.text ? c.date.text : "NULL") << " part " << k;
        }
    }
}

}  // namespace
