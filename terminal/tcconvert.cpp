#include "terminal/tcconvert.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Bytes = std::string;

// infocmp's answer for one type is a few kilobytes; more is not an entry.
constexpr size_t outputMax = 256 * 1024;

// The output of infocmp with the arguments, or "" when it cannot be run or
// fails. Its standard input and error are /dev/null, and TERMCAP is taken
// out of its environment so that it reads only the terminfo database.
std::string infocmp(const std::vector<const char*>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("infocmp"));
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; e && *e; e++)
        if (std::strncmp(*e, "TERMCAP=", 8) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "infocmp", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[8192];
        for (;;) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (out.size() < outputMax)
                out.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (rc != 0)
        return "";
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return "";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.size() >= outputMax)
        return "";
    return out;
}

// A name handed to infocmp: printable, no option, no path, no field
// separators of either database.
bool plainName(const char* name) {
    if (!name || !*name || *name == '-' || std::strlen(name) > 255)
        return false;
    for (const char* p = name; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 127 || c == '/' || c == ':' || c == '|' || c == '\\' || c == ',')
            return false;
    }
    return true;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

std::string strip(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// The bytes of a terminfo string value written with its escapes.
Bytes unescapeTerminfo(const std::string& v) {
    Bytes out;
    for (size_t i = 0; i < v.size();) {
        char c = v[i];
        if (c == '\\' && i + 1 < v.size()) {
            char d = v[i + 1];
            static const char simpleFrom[] = "Eenlrtbfs^\\,:";
            static const char simpleTo[] = {27, 27, 10, 10, 13, 9, 8, 12, 32, 94, 92, 44, 58};
            static_assert(sizeof simpleFrom - 1 == sizeof simpleTo);
            const char* s = d ? std::strchr(simpleFrom, d) : nullptr;
            if (s) {
                out += simpleTo[s - simpleFrom];
                i += 2;
            } else if (d >= '0' && d <= '7') {
                size_t j = i + 1;
                int value = 0;
                while (j < v.size() && j < i + 4 && v[j] >= '0' && v[j] <= '7')
                    value = value * 8 + (v[j++] - '0');
                out += static_cast<char>(value ? value : 0x80);
                i = j;
            } else {
                out += d;
                i += 2;
            }
        } else if (c == '^' && i + 1 < v.size()) {
            char d = v[i + 1];
            out += static_cast<char>(d == '?' ? 127 : d & 0x1F);
            i += 2;
        } else {
            out += c;
            i++;
        }
    }
    return out;
}

// The bytes without their padding ("$<", digits, ".", "*" and "/", ">"):
// the layer sends none.
Bytes withoutPadding(const Bytes& in) {
    Bytes kept;
    for (size_t i = 0; i < in.size();) {
        if (in.compare(i, 2, "$<") == 0) {
            size_t j = i + 2;
            while (j < in.size() && (std::isdigit(static_cast<unsigned char>(in[j])) ||
                                     in[j] == '.' || in[j] == '*' || in[j] == '/'))
                j++;
            if (j < in.size() && in[j] == '>') {
                i = j + 1;
                continue;
            }
        }
        kept += in[i++];
    }
    return kept;
}

// A terminal's terminfo capabilities that the conversion uses.
struct Terminfo {
    std::map<std::string, Bytes> strings;
    std::map<std::string, long> numbers;
    const Bytes* str(const char* name) const {
        auto it = strings.find(name);
        return it == strings.end() ? nullptr : &it->second;
    }
};

// The string and number capabilities of `infocmp -1 -x` output.
Terminfo parseTerminfo(const std::string& text) {
    Terminfo ti;
    for (const std::string& line : lines(text)) {
        if (line.empty() || line[0] != '\t')
            continue;
        std::string field = strip(line);
        if (!field.empty() && field.back() == ',')
            field.pop_back();
        size_t eq = field.find('=');
        size_t hash = field.find('#');
        if (eq != std::string::npos)
            ti.strings[field.substr(0, eq)] =
                withoutPadding(unescapeTerminfo(field.substr(eq + 1)));
        else if (hash != std::string::npos)
            ti.numbers[field.substr(0, hash)] = std::strtol(field.c_str() + hash + 1, nullptr, 0);
    }
    return ti;
}

// The bytes written with termcap's escapes, as the reader decodes them
// (":" octal, so that it never ends the field).
std::string encodeTermcap(const Bytes& b) {
    std::string out;
    for (unsigned char v : b) {
        switch (v) {
            case 27:
                out += "\\E";
                break;
            case 10:
                out += "\\n";
                break;
            case 13:
                out += "\\r";
                break;
            case 9:
                out += "\\t";
                break;
            case 8:
                out += "\\b";
                break;
            case 12:
                out += "\\f";
                break;
            case ':':
                out += "\\072";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '^':
                out += "\\^";
                break;
            default:
                if (v < 32) {
                    out += '^';
                    out += static_cast<char>(v + 64);
                } else if (v >= 127) {
                    char oct[8];
                    std::snprintf(oct, sizeof oct, "\\%03o", v);
                    out += oct;
                } else {
                    out += static_cast<char>(v);
                }
        }
    }
    return out;
}

// The names and the capability fields of `infocmp -CrT` output, in order:
// comment lines out, lines joined, fields split at ":" not escaped, the
// fields infocmp comments out ("..") and empty ones dropped.
bool termcapFields(const std::string& text, std::string& names, std::vector<std::string>& caps) {
    std::string joined;
    for (const std::string& line : lines(text)) {
        if (!line.empty() && line[0] == '#')
            continue;
        std::string s = strip(line);
        while (!s.empty() && s.back() == '\\')
            s.pop_back();
        joined += s;
    }
    std::vector<std::string> fields;
    std::string cur;
    for (size_t i = 0; i < joined.size(); i++) {
        char c = joined[i];
        if (c == '\\' && i + 1 < joined.size()) {
            cur.append(joined, i, 2);
            i++;
        } else if (c == ':') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        fields.push_back(cur);
    if (fields.empty() || fields[0].empty())
        return false;
    names = fields[0];
    for (size_t i = 1; i < fields.size(); i++)
        if (!fields[i].empty() && fields[i].compare(0, 2, "..") != 0)
            caps.push_back(fields[i]);
    return true;
}

// The standard termcap names that the layer's own names replace.
bool dropped(const std::string& field) {
    std::string n = field.substr(0, 2);
    if (n.size() == 2 && n[0] == 'k' &&
        (std::isdigit(static_cast<unsigned char>(n[1])) || n[1] == ';' ||
         (n[1] >= 'A' && n[1] <= 'Z')))
        return true;
    if (n.size() == 2 && n[0] == 'F' && std::isalnum(static_cast<unsigned char>(n[1])))
        return true;
    static const char* const names[] = {"rp", "hp", "ul", "ZA", "RP", "gb", "gt", "gs", "ge",
                                        "so", "se", "kf", "kg", "ki", "kj", "kh", "@7", "kD"};
    for (const char* d : names)
        if (n == d)
            return true;
    return false;
}

// The fields of infocmp's entry that the entry keeps: all but the
// standard names that the layer's own replace.
std::vector<std::string> standardFields(const std::vector<std::string>& fields) {
    std::vector<std::string> kept;
    for (const std::string& f : fields)
        if (!dropped(f))
            kept.push_back(f);
    return kept;
}

// The fields of the layer's own names, added to an entry.
class LayerFields {
public:
    LayerFields(const Terminfo& ti, std::vector<std::string>& fields) : ti(ti), fields(fields) {}

    // Function keys F1-F36 under the layer's names (F14 as F4: kD is the
    // Delete key), then the editing keys.
    void keys() {
        static const char* const keyNames[] = {
            "k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "kA", "kB",
            "kC", "F4", "kE", "kF", "kG", "kH", "kI", "kJ", "kK", "kL", "kM", "kN",
            "kO", "kP", "kQ", "kR", "kS", "kT", "kU", "kV", "kW", "kX", "kY", "kZ"};
        static_assert(sizeof keyNames / sizeof keyNames[0] == 36);
        for (int n = 1; n <= 36; n++)
            addBytes(keyNames[n - 1], ti.str(("kf" + std::to_string(n)).c_str()));
        static const char* const editing[][2] = {{"kf", "knp"},   {"kg", "kpp"},   {"ki", "kich1"},
                                                 {"kD", "kdch1"}, {"kh", "khome"}, {"@7", "kend"}};
        for (const auto& row : editing)
            addBytes(row[0], ti.str(row[1]));
    }

    // Reverse: rev, else smso; se is rmso when it ends that same string.
    // Underline: smul.
    void attributes() {
        const Bytes* smso = ti.str("smso");
        const Bytes* rmso = ti.str("rmso");
        const Bytes* rev = ti.str("rev");
        if (!rev || rev->empty())
            rev = smso;
        addBytes("so", rev);
        bool sameString = smso && rev ? *smso == *rev : smso == rev;
        if (rmso && !rmso->empty() && sameString)
            addBytes("se", rmso);
        else if (rev && *rev == "\x1b[7m")
            add("se", encodeTermcap("\x1b[27m"));
        addBytes("ul", ti.str("smul"));
    }

    // Boxes and junctions in the DEC graphics set, when acsc maps all
    // their pieces.
    void lineGraphics() {
        const Bytes* acs = ti.str("acsc");
        std::map<char, char> pairs;
        if (acs)
            for (size_t i = 0; i + 1 < acs->size(); i += 2)
                pairs[(*acs)[i]] = (*acs)[i + 1];
        for (const char* c = "lmkjqxwvtun"; *c; c++)
            if (!pairs.count(*c))
                return;
        add("gs", "\\E(0");
        add("ge", "\\E(B");
        std::string gb, gt;
        for (const char* c = "lmkjqx"; *c; c++)
            gb += pairs[*c];
        for (const char* c = "wvtun"; *c; c++)
            gt += pairs[*c];
        add("gb", encodeTermcap(gb));
        add("gt", encodeTermcap(gt));
    }

    // Colours and attributes in one string on a terminal of 8 colours or
    // more; the repeat string where the terminal has one.
    void colourAndRepeat() {
        auto colours = ti.numbers.find("colors");
        if (colours != ti.numbers.end() && colours->second >= 8)
            add("ZA", zaString());
        addBytes("RP", ti.str("rep"));
    }

private:
    const Terminfo& ti;
    std::vector<std::string>& fields;

    void add(const char* name, const std::string& value) {
        if (!value.empty())
            fields.push_back(std::string(name) + "=" + value);
    }
    void addBytes(const char* name, const Bytes* value) {
        if (value)
            add(name, encodeTermcap(*value));
    }

    // Colour numbers of the layer (1 yellow, 2 magenta, 3 red, 4 cyan, 5
    // green, 6 blue, 7 black) as ANSI foreground colours.
    static std::string zaString() {
        static const int ansiColour[] = {33, 35, 31, 36, 32, 34, 30};
        std::string s = "\\E[0";
        for (int n = 1; n <= 7; n++) {
            char part[64];
            std::snprintf(part, sizeof part, "%s%%p1%%{%d}%%=%%t;%d", n == 1 ? "%?" : "%e", n,
                          ansiColour[n - 1]);
            s += part;
        }
        return s + "%;%?%p2%t;7%;%?%p3%t;5%;%?%p4%t;4%;m";
    }
};

// The lines of the entry: the names, then the flags, numbers and strings,
// each kind sorted, in lines of the file's width (a file line is a tab and
// the line), each line after the names beginning with ":".
std::vector<std::string> entryLines(const std::string& names, std::vector<std::string> fields) {
    constexpr size_t lineWidth = 76;
    std::vector<std::string> groups[3];
    for (const std::string& f : fields) {
        bool str = f.find('=') != std::string::npos;
        bool num = !str && f.find('#') != std::string::npos;
        groups[str ? 2 : num ? 1 : 0].push_back(f);
    }
    std::vector<std::string> out{names + ":"};
    for (auto& group : groups) {
        std::sort(group.begin(), group.end());
        std::string line = ":";
        for (const std::string& f : group) {
            if (line.size() + 1 + f.size() + 1 > lineWidth && line != ":") {
                out.push_back(line);
                line = ":";
            }
            line += f + ":";
        }
        if (line != ":")
            out.push_back(line);
    }
    return out;
}

}  // namespace

std::vector<std::string> tcConvertLines(const std::string& termcap, const std::string& terminfo) {
    std::string names;
    std::vector<std::string> fields;
    if (!termcapFields(termcap, names, fields))
        return {};
    std::vector<std::string> kept = standardFields(fields);
    Terminfo ti = parseTerminfo(terminfo);
    LayerFields layer(ti, kept);
    layer.keys();
    layer.attributes();
    layer.lineGraphics();
    layer.colourAndRepeat();
    return entryLines(names, kept);
}

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string entry;
    for (const std::string& line : lines)
        entry += line;
    return entry;
}

}  // namespace

std::string tcConvertText(const std::string& termcap, const std::string& terminfo) {
    return joined(tcConvertLines(termcap, terminfo));
}

std::vector<std::string> tcConvertEntry(const char* name) {
    if (!plainName(name))
        return {};
    std::string termcap = infocmp({"-CrT", name});
    if (termcap.empty())
        return {};
    std::string terminfo = infocmp({"-1", "-x", name});
    if (terminfo.empty())
        return {};
    return tcConvertLines(termcap, terminfo);
}

std::string tcConvert(const char* name) { return joined(tcConvertEntry(name)); }
