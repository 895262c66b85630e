// What the host asks of the component data outside a routine call: which
// species a component name stands for, resolved as every routine resolves
// the names of its list, so that the models' checks and the routines agree.
#include "Components.h"
#include "qvcompat/Platform.h"

// 1 where `name` (a name, formula or CAS number) is water, 0 where it is
// another component of the data, -1 where the data do not know it.
extern "C" QV_DECL_EXPORT int QVR_IsWater(const char* name) {
  const int species = qvr::FindComponent(name);
  if (species < 0) return -1;
  return species == qvr::WaterIndex() ? 1 : 0;
}
