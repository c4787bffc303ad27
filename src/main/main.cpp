/*
 * Program entry: returns the status that run_main gives.
 */
#include "main/run.hpp"

int main() { return veltrane::run_main(); }
