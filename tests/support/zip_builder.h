// SPDX-License-Identifier: GPL-3.0-or-later
// zip_builder.h: builds ZIP archives in memory for the archive and catalogue tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ZipMember {
    std::string name;
    std::string bytes;
};

// A complete ZIP with the members in order, deflated (or stored when deflate is
// false); empty on failure.
std::vector<unsigned char> zip_build(const std::vector<ZipMember>& members, bool deflate = true);
// Every member of the linked archive, in archive order.
std::vector<ZipMember> zip_linked_members();
