// The program's version, for the code and for the version resource.
// Plain #defines only: the resource compiler reads this file too.
#pragma once

#define SK_PRODUCT_NAME "Sektorskop"
#define SK_VERSION_MAJOR 1
#define SK_VERSION_MINOR 3
#define SK_VERSION_TEXT "1.3"
