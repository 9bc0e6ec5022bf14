// Tests only: the four view classes registered as the program's start-up
// registers them, under the names its string table gives them and with the
// background brush they paint with, so that a test can create any view on a
// TestHost.
#ifndef QUENDREL_VIEWS_TESTING_VIEW_CLASSES_H
#define QUENDREL_VIEWS_TESTING_VIEW_CLASSES_H

// Registers the frame, text, graph and mixer classes on the first call;
// true when all four are registered.
bool RegisterViewClassesForTest();

#endif
