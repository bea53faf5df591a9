/*
 * Defines the one export flag of the run, made on first call.
 */
#include "services/export_flag.h"

namespace korvi {

ExportFlag& exportingNotifier() {
  static ExportFlag flag;
  return flag;
}

}  // namespace korvi
