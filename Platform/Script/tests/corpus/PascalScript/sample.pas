var i, s: integer; t: string; a: array[0..3] of integer;
function Sq(x: integer): integer; begin Result := x * x; end;
begin
  for i := 0 to 3 do a[i] := Sq(i);
  s := 0;
  while s < 10 do Inc(s, 3);
  case s of 0..5: t := 'small'; else t := Format('%d', [s]); end;
  try raise Exception.Create('x'); except t := t + ExceptionMessage; end;
  with TStringList.Create do begin Add(t); Free; end;
end.
