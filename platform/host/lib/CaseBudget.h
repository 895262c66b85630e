// What a case may create, counted as it is read (Case.cpp, CaseValues.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QV_Containable;

namespace qvhost {

// The total of what a case may create.
extern const long long kCaseSizeBudget;
// The most elements (unknowns, equations and Jacobian entries, bounded from
// above) a case may create: what the largest reaction chain the sizes allow
// creates, so that no product of sizes costs more than that chain.
extern const long long kCaseElementsBudget;

// What a case may create. Its components, the members of its component
// lists (and the lists), its structures, and per setting the largest whole
// number given where an integer is wanted and the longest list: the
// elements and equations of a model grow with each, so their total bounds
// what the case costs. The counts are taken before anything is made, a
// setting's size as it is applied, once its path is known to exist, before
// the settle that would make what it asks for. Per name the largest counts
// (RXNCLS gives a class number per reaction, each component an ACTIVERXN
// list of the same reactions). Past the limit the largest is named, not the
// size that crossed it.
class Budget {
 public:
  // The counts the case's own sections give; the first past the limit is
  // refused, naming the largest. Then the elements the case would create
  // (Elements), refused past kCaseElementsBudget naming the setting that
  // contributes most.
  void CountCase(const nlohmann::json& document, const nlohmann::json& structures);

  // A setting's value, before it is given to `target` at the path `keys`:
  // a whole number where an integer is wanted (5000.0 as 5000; a number
  // with a fraction is refused there), or a list's members. A size past
  // the limit by itself is refused here, and a size below the least value
  // of a setting that sizes arrays.
  void CountSetting(QV_Containable& target, const nlohmann::json& value, const std::vector<std::string>& keys,
                    const std::string& place);

  // Before a settle makes what the settings counted so far ask for: past
  // the limit, refused naming the largest, with the total of every setting
  // given since the last settle (not the one that crossed the limit).
  void Check() const;

 private:
  // Where a name's largest size was given, and what it says of it ("asks
  // for 5000", "holds 20 components").
  struct Given {
    double size = 0;
    std::string place, says;
  };
  [[noreturn]] void Refuse() const;
  static std::string Totals();
  static std::string Past();

  std::map<std::string, Given> largest_;
  long long total_ = 0;
};

}  // namespace qvhost
