// SPDX-License-Identifier: GPL-3.0-or-later
// race_maker.h: race files made by the game's own code for the board's tests and
// benchmark: a scripted driver races a course, and its tape is written as the
// game exports a race, so a new race file version changes nothing here.
#pragma once

#include <string>
#include <vector>

// A course the game ships, as the catalogue (data/courses.txt) lists it.
struct ShippedCourse {
    std::string file; // under data/
    std::string name;
    std::string text; // the course file's text
};

// A driver's style: how far ahead it aims and how hard it steers.
struct DriverStyle {
    float lookAhead; // world units
    float gain;      // steer per radian of heading error
};

// The catalogue's courses in its order, read from the source tree's data/.
std::vector<ShippedCourse> race_maker_shipped(const std::string& sourceDir);
// The race file of a scripted race on the course text, with these names; empty
// when the course cannot be raced or the driver does not finish.
std::string race_maker_file(const std::string& courseText, const std::string& courseName,
                            const std::string& driver, DriverStyle style);
// The same race file with another driver's name: the same times, other bytes.
std::string race_maker_rename(const std::string& file, const std::string& driver);
// The race file with its claimed race and last lap times moved by deltaMs (a
// cheat's file: it reads whole, only its replay tells).
std::string race_maker_retime(const std::string& file, int deltaMs);
// The course moved sideways by shift world units: the same race, another digest,
// so a test has a top list of its own.
std::string race_maker_course_variant(const std::string& courseText, float shift);
