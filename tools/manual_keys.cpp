// SPDX-License-Identifier: GPL-3.0-or-later
// manual_keys.cpp: writes the manual page with its KEYS section made from the
// game's key table, so the page names every key the game reads.
// Usage: manual_keys TEMPLATE OUTPUT
#include "keys.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// The template's line that the key table replaces.
static const char* const KEYS_MARK = ".\\\" KEY TABLE";
// The words that the keys no control may have replace.
static const char* const RESERVED_MARK = "%RESERVED_KEYS%";

static std::string capitalised(std::string text)
{
    if (!text.empty())
        text[0] = char(std::toupper((unsigned char)text[0]));
    return text;
}

// One key as a tagged paragraph: what it does in each mode, or once when it does
// the same everywhere.
static std::string manual_row(const KeyRow& row)
{
    std::string text = ".TP\n.B " + std::string(row.key) + "\n";
    std::string intro = keys_text(row.intro, keys_default_label);
    std::string race = keys_text(row.race, keys_default_label);
    std::string editor = keys_text(row.editor, keys_default_label);
    if (intro == race && race == editor)
        return text + capitalised(race) + ".\n";
    const char* const names[3] = {"Intro", "Race", "Editor"};
    const std::string* does[3] = {&intro, &race, &editor};
    std::string line;
    for (int m = 0; m < 3; m++)
        if (!does[m]->empty())
            line += (line.empty() ? "" : " ") + std::string(names[m]) + ": " + *does[m] + ".";
    return text + line + "\n";
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: manual_keys TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ostringstream page;
    std::string line;
    bool marked = false;
    while (std::getline(in, line)) {
        if (line != KEYS_MARK) {
            size_t at = line.find(RESERVED_MARK);
            if (at != std::string::npos)
                line.replace(at, std::strlen(RESERVED_MARK), keys_reserved_list());
            page << line << "\n";
            continue;
        }
        marked = true;
        for (int i = 0; i < KEY_TABLE_ROWS; i++)
            page << manual_row(KEY_TABLE[i]);
    }
    if (!marked) {
        std::fprintf(stderr, "manual_keys: no line '%s' in %s\n", KEYS_MARK, argv[1]);
        return 1;
    }
    std::ofstream out(argv[2]);
    out << page.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "manual_keys: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
