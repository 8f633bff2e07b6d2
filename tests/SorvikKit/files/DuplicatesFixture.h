/*
 * Names the paths and set ids that tests compare with the saved duplicates answer, so each
 * expected tick or picked set is written once and has to match that answer character for
 * character.
 */
#pragma once
// The copies and sets of the saved duplicates answer (tests/fixtures/engine/duplicates.json).

#include <string>

namespace sorvik::test {

inline const std::string kBeachOld = "/home/ann/Pictures/2019/beach.jpg";
inline const std::string kBeachNew = "/home/ann/Downloads/beach.jpg";
inline const std::string kIntro = "/home/ann/Music/intro.flac";
inline const std::string kIntroCopy = "/home/ann/Music/Copy/intro.flac";
inline const std::string kIntroClone = "/home/ann/Music/Copy/intro (2).flac";
inline const std::string kBeachSet = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
inline const std::string kIntroSet = "60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752";

} // namespace sorvik::test
