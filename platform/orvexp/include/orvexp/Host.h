// The stand-in host's process-wide services: where routine libraries are
// found, the global parameters and structures, the component lists and what
// species a component name stands for, and the host's own messages. The
// host program and the tests configure it; the library reaches it only
// through the classes of orvexp.
#pragma once

#include "orvexp/Container.h"

class QV_ModelType;

// What the host knows of the species a component name stands for.
enum class QV_Water { kUnknown, kYes, kNo };

// A named component list: component names and list options.
class ORVEXP_API QV_ComponentList {
 public:
  explicit QV_ComponentList(const char* name);
  ~QV_ComponentList();
  QV_ComponentList(const QV_ComponentList&) = delete;
  QV_ComponentList& operator=(const QV_ComponentList&) = delete;

  const char* Name() const;
  const QV_SetValue& Components() const;
  void SetComponents(const QV_SetValue& components);
  void AddComponent(const char* name);
  // Options: a set value per option name (names compare without case).
  void SetOption(const char* name, const JTValue& value);
  bool HasOption(const char* name) const;
  const QV_SetValue& Option(const char* name) const;  // empty set when absent
  int OptionCount() const;
  const char* OptionName(int i) const;
  // Changes whenever the components or options change; never repeats across
  // lists, so a cached (list, version) pair stays a safe test.
  unsigned long Version() const;
  // Makes the list the active one for the routine libraries until
  // QV_PropertyContextPop: its names and options as they are, not copied,
  // so the list must not change before the pop.
  void PushPropertyContext() const;

  struct Rep;

 private:
  Rep* rep_;
};

class ORVEXP_API QV_Host {
 public:
  static QV_Host& Instance();

  // Removes the current scope's globals, structures, lists and messages
  // (between tests).
  void Reset();

  // Scopes: each system of models keeps its globals, structures, component
  // lists and messages apart from another's. OpenScope makes a new, empty
  // scope the current one and returns its number; ActivateScope makes a
  // scope current again; CloseScope removes one with all it holds (the most
  // recent scope left becomes current when it was). Scope 0 is there from
  // the start and stays. The routine directory is shared.
  int OpenScope();
  bool ActivateScope(int id);
  int CurrentScope() const;
  void CloseScope(int id);

  // Routine libraries are loaded from this directory only; a library name
  // holding a path separator is refused. Default: the directory of orvexp.
  void SetRoutineDirectory(const char* directory);
  const char* RoutineDirectory() const;

  // Global parameters, by name (without case). The host owns them.
  QV_Containable* FindGlobal(const char* name) const;
  void AddGlobal(const char* name, QV_Containable* global);
  int GlobalCount() const;
  QV_Containable* GlobalAt(int i) const;

  // Global structures, by name, in the order they were added.
  QV_ModelType* FindStructure(const char* name) const;
  void AddStructure(const char* name, QV_ModelType* structure);
  int StructureCount() const;
  QV_ModelType* StructureAt(int i) const;
  const char* StructureName(int i) const;
  // A structure a reference made because the host had none of its name: an
  // empty one stands in, and the host says so.
  void AddStandIn(const char* name, QV_ModelType* structure);
  bool IsStandIn(const char* name) const;
  // A structure given under another name that would have fitted the
  // reference a stand-in was made for: the likely cause of what fails next.
  void NoteFittingStructure(const char* standIn, const char* given);
  const char* FittingStructure(const char* standIn) const;

  // Component lists, by name; the first one added is the default list.
  QV_ComponentList* FindList(const char* name) const;
  QV_ComponentList* AddList(const char* name);
  QV_ComponentList* DefaultList() const;
  void SetDefaultList(const char* name);

  // Whether a component name stands for water, as the property routines'
  // component data resolve the names of a list (a name, formula or CAS
  // number, folded as they fold names: "H2O" and "7732-18-5" are water), so
  // that a model asks what the routines will make of it. kUnknown for a name
  // the data do not hold, or where no property routines answer (gpp in the
  // routine directory).
  QV_Water IsWater(const char* component) const;

  // The host's own messages (failed routine calls, refused assignments,
  // protocol faults), kept in order.
  void Message(const char* format, ...);
  int MessageCount() const;
  const char* MessageAt(int i) const;
  void ClearMessages();
  // Drops the messages from the count-th on.
  void DropMessagesFrom(int count);

  // Ranges refused for being larger than QV_LARGEST_SET, with a message
  // each; the host program turns a new one into an error.
  void RefuseSize(long long members);
  long SizeRefusals() const;
  // Names compared by the look-ups of structures and component lists, in
  // every scope, since the process started: the work a look-up does.
  static unsigned long long NameComparisons();

  // Changes whenever a global or structure the host owns is removed or
  // replaced, so that cached links can tell they are stale.
  unsigned long Generation() const;

  // While watched, a digest of what a walk of the trees reads (names,
  // owners, values, containers' properties, arrays' index sets, holders'
  // links), so that it comes back to where it was when they do: the host's
  // settling compares it rather than the trees. It means something only
  // between two readings in one watch. WatchChanges returns what it was.
  // The host's own bookkeeping; models do not read it.
  unsigned long long ChangeStamp() const;
  bool WatchChanges(bool on);

  struct Rep;

 private:
  void Unwatch(QV_Containable& global);
  QV_Host();
  ~QV_Host();
  Rep* rep_;
};
