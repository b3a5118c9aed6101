// amberlode: an exact checker for candidate covering systems, as a library.
//
// A candidate is a cutoff x and k residue classes a (mod n). It passes when the classes
// are canonical (1 < n <= x, a < n), their moduli strictly increase, their common period
// L is at most 100000000, every residue modulo L is covered and every class is
// essential. Every number is exact in unsigned 128-bit arithmetic.
//
// The functions here do no I/O, never end the process and keep no state: they may be
// called from any number of threads at once.
#pragma once

#include <amberlode/certificate.h>
#include <amberlode/check.h>
#include <amberlode/report.h>
#include <amberlode/types.h>
