// test_smoke.cpp: the linked archive is there and opens.
#include "assets/archive.h"

#include <gtest/gtest.h>

TEST(Archive, LinkedArchiveOpens)
{
    unzFile archive = archive_open();
    ASSERT_NE(archive, nullptr);
    archive_close(archive);
}
