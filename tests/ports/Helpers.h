// Small helpers of the port and connector tests: host lists and values, the
// user's specifications, and what a container registered.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "orvexp/Host.h"
#include "orvexp/orvexp.h"

namespace ports_test {

// A host component list with the given components.
inline QV_ComponentList* AddList(const char* name, std::initializer_list<const char*> components) {
  QV_ComponentList* list = QV_Host::Instance().AddList(name);
  for (const char* c : components) list->AddComponent(c);
  return list;
}

inline JTValue Text(const char* s) {
  JTValue v;
  v.SetText(s);
  return v;
}
inline JTValue Real(double x) {
  JTValue v;
  v.SetReal(x);
  return v;
}
inline JTValue Integer(int i) {
  JTValue v;
  v.SetInteger(i);
  return v;
}
inline QV_SetValue Texts(std::initializer_list<const char*> members) {
  QV_SetValue set;
  for (const char* m : members) set += m;
  return set;
}

// The user's specification.
inline void Specify(QV_VarParamProp& property, const JTValue& value) {
  ASSERT_EQ(property.AssignUser(value), 0) << property.Name();
}

// The members of a set value, as texts.
inline std::vector<std::string> Members(const JTValue& set) {
  std::vector<std::string> members;
  for (int i = 0; i < set.SetSize(); ++i)
    members.emplace_back(set.IsStringSet() ? set.String(i) : std::to_string(set.Integer(i)));
  return members;
}

// Registered property names of a container, in registration order.
inline std::vector<std::string> PropertyNames(const QV_Containable& owner) {
  std::vector<std::string> names;
  for (int i = 0; i < owner.PropertyCount(); ++i) names.emplace_back(owner.PropertyAt(i)->Name());
  return names;
}

// A description given at registration; null when none was given.
inline void ExpectDescription(const QV_Containable& owner, const char* name, const char* description) {
  const QV_Containable* p = owner.FindProperty(name);
  ASSERT_NE(p, nullptr) << name;
  if (description == nullptr)
    EXPECT_TRUE(p->Description() == nullptr || *p->Description() == '\0') << name;
  else
    EXPECT_STREQ(p->Description(), description) << name;
}

}  // namespace ports_test
