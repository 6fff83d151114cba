var a = [1, 2, 3], s = 0;
function sq(x) { return x * x; }
for (var i in a) s += sq(a[i]);
switch (s) { case 14: s = "ok"; break; default: s = "no"; }
try { throw "x"; } catch (e) { s = s + e; } finally { s += "!"; }
var k = 0; do { k++; } while (k < 5);
