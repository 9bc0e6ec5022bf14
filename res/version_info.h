// What the version blocks of Quendrel.exe and quendrel-cli.exe share: the
// version and the names of the makers. Read by the resource scripts only.
#ifndef QUENDREL_RES_VERSION_INFO_H
#define QUENDREL_RES_VERSION_INFO_H

#define QUENDREL_VERSION_NUMBERS 1, 0, 0, 0
#define QUENDREL_VERSION_TEXT "1.0.0.0"
#define QUENDREL_COMPANY_NAME "The Quendrel developers"
#define QUENDREL_LEGAL_COPYRIGHT "Copyright (C) 2026 The Quendrel developers"
#define QUENDREL_PRODUCT_NAME "Quendrel"

#endif
