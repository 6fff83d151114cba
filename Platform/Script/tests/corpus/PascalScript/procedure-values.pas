var i, s: integer; t: string; a: array[0..3] of integer;
function Sq(x: integer): integer; begin Result := x * x; end;
begin
  for i := 0 to 3 do a[i] := Sq;
end.
