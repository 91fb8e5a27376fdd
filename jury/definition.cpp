// Reading problem.yaml: not built yet.
#include "definition.h"
