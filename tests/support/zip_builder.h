// zip_builder.h: a ZIP archive built in memory from (name, bytes) pairs, for tests
// that hand the game an archive of their own (platform_resource_override).
#pragma once

#include <string>
#include <vector>

struct ZipMember {
    std::string name;
    std::string bytes;
};

// The archive of members in the order given, deflated; empty if minizip fails.
std::vector<unsigned char> zip_build(const std::vector<ZipMember>& members);
