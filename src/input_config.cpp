// SPDX-License-Identifier: GPL-3.0-or-later
// input_config.cpp: controls.conf, the bindings in words a person can write.
#include "input.h"
#include "keys.h"
#include "platform.h"


#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

// Converts between lines of text and the binding tables. input_load_controls fetches the text and
// hands it to input_apply_controls, which parses every line first, then refuses repeated controls
// and shared sources, and only then writes bindings, padBindings and padDeadZone. A line's fate
// travels in its reason text: once that is not empty, the later passes leave the line out and it
// is reported. Lines are judged against the bindings already in the tables, so the defaults have
// to be set before a file is applied. The same name tables serve reading and printing, which keeps
// the two in step.
const char* const CONTROL_NAMES[BINDING_COUNT] = {
    "accelerate", "previous", "brake", "edit", "left", "right", "down", "up", "restart"};

// The refusal in input_parse_control_line spells out 256, so the two change together.
static const int MAX_LINE = 256;     // characters; a longer line is refused
// pad_index reads at most two digits and parse_pad's message says 0 to 99, so a higher limit needs
// changes there too.
static const int MAX_PAD_INDEX = 99; // highest button, axis or hat number read

// One named key, looked up in both directions. Names must be lower case with single spaces,
// because that is the form words_of and join give the text they are compared with.
struct KeyName {
    int key; // SDLKey
    const char* name;
};
// Keys without a printable character of their own; the others are named by it.
static const KeyName KEY_NAMES[] = {
    {SDLK_SPACE, "space"},
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},
    {SDLK_RETURN, "return"},
    {SDLK_DELETE, "delete"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LALT, "left alt"},
    {SDLK_RALT, "right alt"},
    {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"},
    {SDLK_MODE, "alt gr"},
    {SDLK_MENU, "menu"},
    {SDLK_CAPSLOCK, "caps lock"},
    {SDLK_NUMLOCK, "num lock"},
    {SDLK_SCROLLOCK, "scroll lock"},
    {SDLK_KP_PERIOD, "keypad ."},
    {SDLK_KP_DIVIDE, "keypad /"},
    {SDLK_KP_MULTIPLY, "keypad *"},
    {SDLK_KP_MINUS, "keypad -"},
    {SDLK_KP_PLUS, "keypad +"},
    {SDLK_KP_ENTER, "keypad enter"},
    {SDLK_KP_EQUALS, "keypad ="},
    {SDLK_F2, "f2"},
    {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},
    {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
    {SDLK_F12, "f12"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_F1, "f1"},
    {SDLK_F11, "f11"},
};
// Indexed by the distance from SDLK_KP0, which works because SDL numbers the keypad digits
// consecutively.
static const char* const KEYPAD_DIGITS[10] = {"keypad 0", "keypad 1", "keypad 2", "keypad 3",
                                              "keypad 4", "keypad 5", "keypad 6", "keypad 7",
                                              "keypad 8", "keypad 9"};

// The order carries meaning: an odd index is a sideways direction and an index of 2 or more gets a
// negative code. parse_pad and source_text both compute with it.
static const char* const HAT_DIRECTIONS[4] = {"up", "right", "down", "left"};

// A printable key is named by its character: SDL's codes for them are ASCII.
static bool printable_key(int key)
{
    // Space is left out because it separates words, and capitals because names are lower-cased
    // before the lookup. The range tests come first, so isupper sees only ASCII values.
    return key > ' ' && key < 127 && !std::isupper(key);
}

// The reverse of key_by_name. A key without a name gives "", which the callers that print or label
// keys test for.
static std::string key_name(int key)
{
    if (printable_key(key))
        return std::string(1, char(key));
    if (key >= SDLK_KP0 && key <= SDLK_KP9)
        return KEYPAD_DIGITS[key - SDLK_KP0];
    for (const KeyName& k : KEY_NAMES)
        if (k.key == key)
            return k.name;
    return "";
}

// SDLKey of a name in lower case, or -1.
static int key_by_name(const std::string& name)
{
    // The cast keeps a byte above 127 from turning negative where char is signed; printable_key
    // then turns it down.
    if (name.size() == 1 && printable_key((unsigned char)name[0]))
        return (unsigned char)name[0];
    for (int d = 0; d < 10; d++)
        if (name == KEYPAD_DIGITS[d])
            return SDLK_KP0 + d;
    for (const KeyName& k : KEY_NAMES)
        if (name == k.name)
            return k.key;
    return -1;
}

// Words of a text, lower-cased: "Left  Shift" reads as {"left", "shift"}.
static std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    // Extraction splits at any white space, so tabs and the carriage return of a CRLF line end
    // disappear here.
    while (in >> w) {
        for (char& c : w)
            c = char(std::tolower((unsigned char)c));
        words.push_back(w);
    }
    return words;
}

// Puts words back together with single spaces, starting at index from; "" when no word is left.
static std::string join(const std::vector<std::string>& words, size_t from)
{
    std::string s;
    for (size_t i = from; i < words.size(); i++)
        s += (i > from ? " " : "") + words[i];
    return s;
}

// A button, axis or hat number: digits only, 0 to MAX_PAD_INDEX.
static bool pad_index(const std::string& word, int* n)
{
    // Two digits at most also keeps std::stoi below within range; "007" is refused for its length.
    if (word.empty() || word.size() > 2)
        return false;
    for (char c : word)
        if (!std::isdigit((unsigned char)c))
            return false;
    *n = std::stoi(word);
    return *n <= MAX_PAD_INDEX;
}

// Returns false so that a parser can set the reason and refuse in one return statement.
static bool fail(std::string* why, const std::string& text)
{
    *why = text;
    return false;
}

// Expects "key" in w[0] and at least one word after it, so "key left shift" looks up "left shift".
// The binding is written only on success.
static bool parse_key(const std::vector<std::string>& w, InputBinding* out, std::string* why)
{
    std::string name = join(w, 1);
    int key = key_by_name(name);
    if (key < 0)
        return fail(why, "unknown key \"" + name + "\"");
    // A key the game keeps for itself cannot be bound; the message quotes its row so the player
    // sees what it does.
    if (const KeyRow* own = keys_reserved(key))
        return fail(why,
                    "key " + name + " is the game's own (" + own->key + ": " + own->race + ")");
    *out = {nullptr, BINDING_KEY, key};
    return true;
}

// "button N", "axis N +", "axis N -" or "hat N up/right/down/left".
static bool parse_pad(const std::vector<std::string>& w, InputBinding* out, std::string* why)
{
    int n;
    std::string source = join(w, 0);
    // The number is checked before the kind of source, so n is set wherever it is used below.
    // "stick 3" passes here and is refused at the end as an unknown source.
    if (w.size() < 2 || !pad_index(w[1], &n))
        return fail(why, "no number 0 to 99 in \"" + source + "\"");
    if (w[0] == "button" && w.size() == 2) {
        *out = {nullptr, BINDING_KEY, n};
        return true;
    }
    // One is added because axis 0 needs a sign: "axis 0 +" becomes 1 and "axis 0 -" becomes -1,
    // while code 0 stays free for INPUT_UNBOUND.
    if (w[0] == "axis" && w.size() == 3 && (w[2] == "+" || w[2] == "-")) {
        *out = {nullptr, BINDING_AXIS, w[2] == "+" ? n + 1 : -(n + 1)};
        return true;
    }
    for (int d = 0; w[0] == "hat" && w.size() == 3 && d < 4; d++) {
        if (w[2] != HAT_DIRECTIONS[d])
            continue;
        // "hat 0 left" has n = 0 and d = 3, so 2 * 1 + 1 = 3, stored as -3; "hat 1 right" gives 2
        // * 2 + 1 = 5. input_hat_index and input_hat_bit take the code apart again.
        int32_t code = 2 * (n + 1) + d % 2; // up, right; down and left negative
        *out = {nullptr, BINDING_HAT, d < 2 ? code : -code};
        return true;
    }
    return fail(why, "unknown source \"" + source + "\"");
}

// Splits "a, b, c" at commas; the key "," is written "key ,".
static std::vector<std::string> split_sources(const std::string& text)
{
    std::vector<std::string> parts;
    size_t from = 0;
    // Runs one past the end so that the last part is stored too. An empty text, or one ending in a
    // comma, therefore yields an empty part, which parse_sources refuses.
    for (size_t i = 0; i <= text.size(); i++) {
        // A comma is the key's name when only "key" stands before it in the part. In "key ,,
        // button 1" the first comma is kept and the second one splits.
        bool keyComma = i < text.size() && text[i] == ',' &&
                        words_of(text.substr(from, i - from)) == std::vector<std::string>{"key"};
        if (i == text.size() || (text[i] == ',' && !keyComma)) {
            parts.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    return parts;
}

// Fills the key and gamepad slots of out in the order written. Slots the text does not name keep
// the INPUT_UNBOUND set by the caller. After a failure out may be partly filled.
static bool parse_sources(const std::string& text, ControlLine* out, std::string* why)
{
    int pads = 0;
    bool key = false;
    for (const std::string& part : split_sources(text)) {
        std::vector<std::string> w = words_of(part);
        if (w.empty())
            return fail(why, "an empty source");
        if (w[0] == "key") {
            if (key)
                return fail(why, "more than one key");
            // parse_key needs a second word, so the count is tested first. When parse_key itself
            // fails it has already set the reason, and false is passed on alone.
            if (w.size() < 2 || !parse_key(w, &out->key, why))
                return w.size() < 2 ? fail(why, "a key without its name") : false;
            key = true;
            continue;
        }
        // Has to come before parse_pad, which is handed the slot at index pads.
        if (pads == PAD_SOURCES)
            return fail(why, "more than two gamepad sources");
        if (!parse_pad(w, &out->pad[pads], why))
            return false;
        pads++;
    }
    return true;
}

// "0.24": digits with a full stop, whatever the locale.
static bool parse_fraction(const std::string& word, float* out)
{
    if (word.empty() || word.size() > 8)
        return false;
    // scale shrinks tenfold with each digit after the point: "0.24" adds 2 * 0.1 and then 4 *
    // 0.01.
    double v = 0, scale = 1;
    bool point = false, digits = false;
    for (char c : word) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        // A sign or a second full stop ends up here and refuses the word.
        if (!std::isdigit((unsigned char)c))
            return false;
        digits = true;
        if (point)
            v += (c - '0') * (scale /= 10);
        else
            v = v * 10 + (c - '0');
    }
    *out = float(v);
    // A lone "." gets through the loop without a digit and is refused here; ".5" and "5." are
    // accepted.
    return digits;
}

static bool parse_dead_zone(const std::string& rest, ControlLine* out, std::string* why)
{
    std::vector<std::string> v = words_of(rest);
    float f = 0;
    // f is compared only once it has been parsed. The limit stays below 1 because past_dead_zone
    // divides by 1 - padDeadZone.
    if (v.size() != 1 || !parse_fraction(v[0], &f) || f > PAD_DEAD_ZONE_MAX)
        return fail(why, "dead zone \"" + join(v, 0) + "\" is not a fraction 0 to 0.9");
    out->deadZone = f;
    return true;
}

// Blank, comment and version lines succeed with control and deadZone both -1, which tells
// input_apply_controls that they set nothing.
bool input_parse_control_line(const std::string& line, ControlLine* out, std::string* why)
{
    *out = {-1, -1, INPUT_UNBOUND, {INPUT_UNBOUND, INPUT_UNBOUND}};
    if (line.size() > MAX_LINE)
        return fail(why, "a line longer than 256 characters");
    // The cast lets bytes above 127 through, which a signed char would count as below a space.
    for (char c : line)
        if ((unsigned char)c < ' ' && c != '\t' && c != '\r')
            return fail(why, "a control character");
    std::vector<std::string> all = words_of(line);
    // Only a "#" that begins the first word makes a comment; further on it can be a key, as in
    // "key #".
    if (all.empty() || all[0][0] == '#')
        return true;
    // The first "=" splits the line, so "brake = key =" still names the "=" key after it.
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return fail(why, "no \"=\"");
    std::string name = join(words_of(line.substr(0, eq)), 0);
    std::string rest = line.substr(eq + 1);
    if (name == "version") {
        std::vector<std::string> v = words_of(rest);
        // The reason must go on starting with "version ", since input_apply_controls recognises a
        // refused version by those eight characters.
        if (v.size() != 1 || v[0] != std::to_string(CONTROLS_VERSION))
            return fail(why, "version \"" + join(v, 0) + "\" is not one this game reads");
        return true;
    }
    if (name == "dead zone")
        return parse_dead_zone(rest, out, why);
    for (int c = 0; c < BINDING_COUNT; c++)
        if (name == CONTROL_NAMES[c])
            out->control = c;
    if (out->control < 0)
        return fail(why, "unknown control \"" + name + "\"");
    if (!parse_sources(rest, out, why)) {
        // The sources may be half filled by now, so the line gives up its control as well.
        out->control = -1;
        return false;
    }
    return true;
}

// A parsed line with its place in the file and its verdict. The passes after parsing set why to
// refuse a line that was good by itself.
struct NumberedLine {
    int number;
    ControlLine parsed;
    std::string why; // empty for a good line
};

// Writes a source in the words parse_key and parse_pad read. The pad flag is needed because
// keyboard keys and gamepad buttons share BINDING_KEY.
static std::string source_text(const InputBinding& b, bool pad)
{
    if (!pad)
        return "key " + key_name(b.code);
    if (b.kind == BINDING_AXIS)
        return "axis " + std::to_string(input_axis_index(b.code)) + (b.code > 0 ? " +" : " -");
    if (b.kind == BINDING_HAT) {
        // Rebuilds the index into HAT_DIRECTIONS: code -3 gives 2 + 1 = 3, "left", and code 2
        // gives 0, "up".
        int d = (b.code < 0 ? 2 : 0) + (b.code < 0 ? -b.code : b.code) % 2;
        return "hat " + std::to_string(input_hat_index(b.code)) + " " + HAT_DIRECTIONS[d];
    }
    return "button " + std::to_string(b.code);
}

// Two unbound slots do not count as shared, or two controls without a key would clash. The
// joystick is not compared, since a parsed source has none yet. Opposite directions of an axis
// have different codes and may drive different controls.
static bool same_source(const InputBinding& a, const InputBinding& b)
{
    return input_binding_bound(a) && a.kind == b.kind && a.code == b.code;
}

// The first of a line's sources that another control's sources use, in words; ""
// when they share none. Keys meet keys, gamepad sources gamepad sources.
static std::string shared_source(const ControlLine& line, const ControlLine& other)
{
    if (same_source(line.key, other.key))
        return source_text(line.key, false);
    for (const InputBinding& mine : line.pad)
        for (const InputBinding& theirs : other.pad)
            if (same_source(mine, theirs))
                return source_text(mine, true);
    return "";
}

// One source drives one control. The earlier binding stays: a control without a
// line keeps what it has, and of two lines the first wins. A refused line leaves
// its control as it was, which may refuse another line: so again until none is.
static void refuse_shared_sources(std::vector<NumberedLine>& lines)
{
    // With the default bindings, take "brake = key space" followed by "accelerate = key c". The
    // first pass refuses accelerate, because edit holds C; accelerate thus falls back to Space,
    // and the second pass refuses brake. Each repeat has refused one more line, so the loop ends.
    for (bool refused = true; refused;) {
        refused = false;
        ControlLine now[BINDING_COUNT];
        int lineOf[BINDING_COUNT];
        for (int c = 0; c < BINDING_COUNT; c++) {
            // Starts from the bindings in force, so a control whose line was refused in an earlier
            // pass is back to what it had.
            now[c] = {c, -1, bindings[c], {padBindings[c][0], padBindings[c][1]}};
            // -1 is below every line index, so a control without a good line wins against any
            // line.
            lineOf[c] = -1;
        }
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].why.empty() && lines[i].parsed.control >= 0) {
                now[lines[i].parsed.control] = lines[i].parsed;
                lineOf[lines[i].parsed.control] = int(i);
            }
        // Stops at the first refusal because now no longer matches the lines; the next pass
        // rebuilds it.
        for (size_t i = 0; i < lines.size() && !refused; i++) {
            NumberedLine& n = lines[i];
            for (int other = 0; other < BINDING_COUNT && n.why.empty() && n.parsed.control >= 0;
                 other++) {
                if (other == n.parsed.control || lineOf[other] > int(i))
                    continue; // a later line yields to this one
                std::string shared = shared_source(n.parsed, now[other]);
                if (shared.empty())
                    continue;
                n.why = shared + " already drives \"" + CONTROL_NAMES[other] + "\"";
                refused = true;
            }
        }
    }
}

int input_apply_controls(const std::string& text, const char* name, FILE* report)
{
    // Everything is gathered before anything is applied, so a wrong version further down still
    // refuses the lines above it.
    std::vector<NumberedLine> lines;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        NumberedLine n = {number, {}, ""};
        // An empty why marks a good line, so a refusal must always carry some text.
        if (!input_parse_control_line(line, &n.parsed, &n.why) && n.why.empty())
            n.why = "a bad line";
        // A file of another version means something else in every line.
        if (n.why.compare(0, 8, "version ") == 0) {
            std::fprintf(report, "%s:%d: %s; every control keeps its default\n", name, number,
                         n.why.c_str());
            // No binding has changed at this point, and bad lines found earlier are neither
            // reported nor counted.
            return 1;
        }
        lines.push_back(n);
    }
    bool seen[BINDING_COUNT] = {}, deadZoneSeen = false;
    for (NumberedLine& n : lines) {
        int c = n.parsed.control;
        // Only a line still good at this point marks its control as seen, so after a misspelt line
        // a later one for the same control can still apply.
        if (n.why.empty() && c >= 0 && seen[c])
            n.why = std::string(CONTROL_NAMES[c]) + " is set on an earlier line";
        if (n.why.empty() && n.parsed.deadZone >= 0 && deadZoneSeen)
            n.why = "the dead zone is set on an earlier line";
        if (n.why.empty() && c >= 0)
            seen[c] = true;
        deadZoneSeen = deadZoneSeen || (n.why.empty() && n.parsed.deadZone >= 0);
    }
    // Runs after the repeats are refused, since it keeps just one line for each control.
    refuse_shared_sources(lines);
    int bad = 0;
    for (const NumberedLine& n : lines) {
        int c = n.parsed.control;
        if (!n.why.empty()) {
            bad++;
            std::fprintf(report, "%s:%d: %s\n", name, n.number, n.why.c_str());
            continue;
        }
        if (n.parsed.deadZone >= 0)
            padDeadZone = n.parsed.deadZone;
        if (c < 0)
            continue;
        // The whole set is replaced, unnamed slots included. Parsed sources have a null joystick,
        // so input_attach_gamepad must run after this for the gamepad ones to be read.
        bindings[c] = n.parsed.key;
        for (int j = 0; j < PAD_SOURCES; j++)
            padBindings[c][j] = n.parsed.pad[j];
    }
    return bad;
}

// Leaves the bindings as they stand when there is no config folder or the file cannot be read;
// only a file that exists but fails to read is reported.
void input_load_controls()
{
    std::string dir = platform_config_dir();
    if (dir.empty())
        return;
    std::string path = dir + "/controls.conf";
    std::string text, why;
    bool missing = false;
    if (!platform_read_file(path, CONTROLS_MAX_BYTES, &text, &why, &missing)) {
        if (!missing)
            std::fprintf(stderr, "zorvane: %s; every control keeps its default\n", why.c_str());
        return;
    }
    input_apply_controls(text, path.c_str(), stderr);
}

void input_print_controls(FILE* out)
{
    std::fprintf(out, "# zorvane controls: each control's key and up to two gamepad sources\n");
    std::fprintf(out, "version = %d\n", CONTROLS_VERSION);
    std::fprintf(out, "dead zone = %.4g\n", double(padDeadZone));
    for (int c = 0; c < BINDING_COUNT; c++) {
        std::string line = std::string(CONTROL_NAMES[c]) + " =";
        const char* sep = " ";
        // A key without a name is left out, as "key" alone could not be read back.
        if (input_binding_bound(bindings[c]) && !key_name(bindings[c].code).empty()) {
            line += sep + source_text(bindings[c], false);
            sep = ", ";
        }
        for (const InputBinding& b : padBindings[c]) {
            if (!input_binding_bound(b))
                continue;
            line += sep + source_text(b, true);
            sep = ", ";
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}

// control indexes bindings unchecked, so it must be 0 to BINDING_COUNT - 1.
std::string input_key_label(int control)
{
    const InputBinding& b = bindings[control];
    std::string name = input_binding_bound(b) ? key_name(b.code) : "";
    if (name.empty())
        return "no key";
    // controls.conf's names in the README's capitals: "left shift" is "Left Shift".
    for (size_t i = 0; i < name.size(); i++)
        if (i == 0 || name[i - 1] == ' ')
            name[i] = char(std::toupper((unsigned char)name[i]));
    return name;
}
