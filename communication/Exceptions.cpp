#include "communication/Exceptions.h"
