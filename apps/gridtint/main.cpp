// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/application.h"

// Hands the command line to runApplication, whose result becomes the exit status.
int main(int argc, char** argv) { return gridtint::qt::runApplication(argc, argv); }
