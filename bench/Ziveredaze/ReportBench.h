#pragma once
// The journal printout of 10 000 rows: the print data built and the report generated through the
// frame's print data builder, printed to PDF, beside the report layer's bare generation of the
// same data set (prints figures and ratios).
void benchReportPrinting();
