// The report's JSON against its schema, doc/report-schema.json: every object the writer
// prints has exactly the members the schema lists, in the schema's order, and the version
// is the schema's. A small reader of JSON text stands in for a library.
#include <amberlode/amberlode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace amberlode {
namespace {

// A JSON value; objects keep their members in order.
struct Value {
  enum class Type { null, boolean, number, string, array, object } type = Type::null;
  std::string text;               // a string's content, or a number's or a literal's spelling
  std::vector<Value> items;       // an array's items, or an object's member values
  std::vector<std::string> keys;  // an object's member names, in order

  const Value* find(std::string_view name) const {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == name) return &items[i];
    }
    return nullptr;
  }
};

// Reads one JSON document; fails the test on malformed text.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  Value document() {
    Value v = value();
    space();
    EXPECT_EQ(at_, s_.size()) << "text after the document";
    return v;
  }

 private:
  void space() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) {
      ++at_;
    }
  }
  bool eat(char c) {
    space();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  std::string string() {
    EXPECT_TRUE(eat('"'));
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      if (s_[at_] == '\\') {
        ++at_;
        const char e = s_[at_];
        if (e == 'u') {
          out += '?';  // the code point itself is not needed here
          at_ += 4;
        } else {
          out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
      } else {
        out += s_[at_];
      }
      ++at_;
    }
    ++at_;
    return out;
  }
  Value value() {
    space();
    Value v;
    if (at_ >= s_.size()) {
      ADD_FAILURE() << "the document ends early";
      return v;
    }
    const char c = s_[at_];
    if (c == '{') {
      v.type = Value::Type::object;
      ++at_;
      if (eat('}')) return v;
      do {
        space();
        v.keys.push_back(string());
        EXPECT_TRUE(eat(':'));
        v.items.push_back(value());
      } while (eat(','));
      EXPECT_TRUE(eat('}'));
    } else if (c == '[') {
      v.type = Value::Type::array;
      ++at_;
      if (eat(']')) return v;
      do {
        v.items.push_back(value());
      } while (eat(','));
      EXPECT_TRUE(eat(']'));
    } else if (c == '"') {
      v.type = Value::Type::string;
      v.text = string();
    } else {
      const size_t start = at_;
      while (at_ < s_.size() && std::string_view(",]} \n").find(s_[at_]) == std::string::npos) {
        ++at_;
      }
      v.text = std::string(s_.substr(start, at_ - start));
      v.type = v.text == "true" || v.text == "false" ? Value::Type::boolean
               : v.text == "null"                    ? Value::Type::null
                                                     : Value::Type::number;
    }
    return v;
  }

  std::string_view s_;
  size_t at_ = 0;
};

std::string names(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) out += k + " ";
  return out;
}

// The names of `keys` that are among `among`, in the order of `keys`.
std::vector<std::string> kept(const std::vector<std::string>& keys,
                              const std::vector<std::string>& among) {
  std::vector<std::string> out;
  for (const std::string& k : keys) {
    if (std::find(among.begin(), among.end(), k) != among.end()) out.push_back(k);
  }
  return out;
}

// Every object in `value` has the members its schema requires and others only of those
// it lists, in the order of the schema's properties; arrays are checked item by item.
void expect_follows(const Value& value, const Value& schema, const std::string& path) {
  const Value* properties = schema.find("properties");
  if (properties != nullptr) {
    ASSERT_EQ(value.type, Value::Type::object) << path;
    std::vector<std::string> required;
    for (const Value& r : schema.find("required")->items) required.push_back(r.text);
    EXPECT_EQ(names(kept(properties->keys, required)), names(required))
        << path << ": the schema requires what it lists, in its order";
    EXPECT_EQ(names(kept(properties->keys, value.keys)), names(value.keys))
        << path << ": the writer's members, in the schema's order";
    EXPECT_EQ(names(kept(value.keys, required)), names(required))
        << path << ": the writer's members hold every one required";
    for (size_t i = 0; i < value.keys.size(); ++i) {
      const Value* sub = properties->find(value.keys[i]);
      std::string where = path;
      where += ".";
      where += value.keys[i];
      if (sub != nullptr) expect_follows(value.items[i], *sub, where);
    }
    return;
  }
  const Value* items = schema.find("items");
  if (items != nullptr && items->type == Value::Type::object) {
    ASSERT_EQ(value.type, Value::Type::array) << path;
    for (size_t i = 0; i < value.items.size(); ++i) {
      expect_follows(value.items[i], *items, path + "[" + std::to_string(i) + "]");
    }
  }
}

TEST(ReportJson, MembersAreTheSchemasInItsOrder) {
  std::ifstream file(std::string(AMBERLODE_SOURCE_DIR) + "/doc/report-schema.json");
  std::stringstream text;
  text << file.rdbuf();
  const std::string schema_text = text.str();
  ASSERT_FALSE(schema_text.empty());
  const Value schema = Reader(schema_text).document();
  const std::string version = schema.find("properties")->find("version")->find("const")->text;
  // An uncovered family, a cover with broken rules and a grid picture, one with a hole on
  // a grid, and a refusal with the verdict alone.
  for (const char* family : {"4 2 2 1 4 0", "64 7 2 1 4 2 8 4 16 8 32 16 64 32 64 0",
                             "4096 2 3 0 4096 0", "12 1 2 0 x"}) {
    for (unsigned figures = 0; figures <= static_cast<unsigned>(Figures::all); ++figures) {
      SCOPED_TRACE(std::string(family) + " figures " + std::to_string(figures));
      ReportOptions options;
      options.figures = static_cast<Figures>(figures);
      const Report r = report_text(family, options);
      for (const std::string& json : {report_json(r, 1), report_json(r)}) {
        const Value report = Reader(json).document();
        expect_follows(report, schema, "report");
        EXPECT_EQ(report.find("version")->text, version);
      }
    }
  }
}

// The layout people read: a grid's bins one row to a line, and an empty list as [] on the
// line of its name, whether its items are numbers, objects or bins.
TEST(ReportJson, GridRowsToALineAndEmptyListsAsBrackets) {
  // 3 x 4096 in 3 rows of 64 bins.
  ReportOptions all;
  all.figures = Figures::all;
  const std::string json = report_json(report_text("4096 2 3 0 4096 0", all), 1);
  const size_t open = json.find("\"bins\": [\n");
  ASSERT_NE(open, std::string::npos);
  const size_t close = json.find("\n    ]\n", open);
  ASSERT_NE(close, std::string::npos);
  std::vector<std::string> rows;
  for (size_t at = json.find('\n', open) + 1; at <= close; at = json.find('\n', at) + 1) {
    rows.push_back(json.substr(at, json.find('\n', at) - at));
  }
  ASSERT_EQ(rows.size(), 3u);
  for (const std::string& row : rows) {
    EXPECT_EQ(row.rfind("      [", 0), 0u) << row;
    EXPECT_EQ(std::count(row.begin(), row.end(), '['), 64) << row;
  }
  // A report put together with every group of figures held and nothing in them.
  Report nothing;
  nothing.analysis = Analysis::analysed;
  nothing.figures = Figures::all;
  const std::string empty = report_json(nothing, 1);
  for (const char* list :
       {"\"rule_breaks\": [],\n", "\"first_holes\": [],\n", "\"hole_classes\": [],\n",
        "\"multiplicity\": [],\n", "\"classes\": [],\n", "\"inessential\": [],\n",
        "\"irredundant\": [],\n", "\"bins\": []\n"}) {
    EXPECT_NE(empty.find(list), std::string::npos) << list << empty;
  }
}

}  // namespace
}  // namespace amberlode
