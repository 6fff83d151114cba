int total = 0;
int sq(int x) { return x * x; }
void bump(int &a) { a++; }
{
  for (int i = 0; i < 4; i++) total += sq(i);
  bump(total);
  switch (total) { case 15: total = 1; break; default: total = 2; }
  try { RaiseException("x"); } catch (e) { total = 3; }
  TStringList l = new TStringList; l.Add("a"); delete l;
}
