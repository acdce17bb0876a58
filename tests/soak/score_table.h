// The high-score table as the ranking rules make it, kept beside the game
// so that the soak can compare PMK.ini and the menu against it after every
// lost game: best first, at most five, a new score above a stored one only
// when strictly greater.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace soak {

class ScoreTable {
 public:
  // Enters a score recorded at `stamp` ("yyyy/mm/dd hh:mm:ss"); returns the
  // rank taken, 1-5, or 0.
  int Record(int score, const std::string& stamp) {
    for (std::size_t i = 0; i < 5; ++i) {
      if (i == entries_.size() || score > entries_[i].score) {
        entries_.insert(entries_.begin() + i, {stamp, score});
        if (entries_.size() > 5) entries_.pop_back();
        return static_cast<int>(i) + 1;
      }
    }
    return 0;
  }
  // The value of slot i (1-5) as the file stores it, "" when empty.
  std::string Slot(int i) const {
    if (i < 1 || i > static_cast<int>(entries_.size())) return "";
    const Entry& e = entries_[i - 1];
    return e.stamp + "," + std::to_string(e.score);
  }
  // The menu caption of slot i: "１位：2004年07月09日 21:03:45  スコア:120"
  // or "３位：(なし)".
  std::string Caption(int i) const {
    static const char* const kMarks[] = {"１", "２", "３", "４", "５"};
    std::string caption = std::string(kMarks[i - 1]) + "位：";
    if (i > static_cast<int>(entries_.size())) return caption + "(なし)";
    const Entry& e = entries_[i - 1];
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(e.stamp.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    char date[64];
    std::snprintf(date, sizeof date, "%04d年%02d月%02d日 %02d:%02d:%02d", y, mo,
                  d, h, mi, s);
    return caption + date + "  スコア:" + std::to_string(e.score);
  }
  int Size() const { return static_cast<int>(entries_.size()); }
  int Lowest() const { return entries_.empty() ? 0 : entries_.back().score; }

 private:
  struct Entry {
    std::string stamp;
    int score;
  };
  std::vector<Entry> entries_;
};

}  // namespace soak
