// FileManager's firmware-container operations.
#include "filemanager.h"
