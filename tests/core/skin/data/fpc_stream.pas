{ Free Pascal's Classes unit as an independent reader and writer of component streams:
  fpc_stream tobin FORM.txt STREAM.bin   or   fpc_stream totext STREAM.bin FORM.txt }
program fpc_stream;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  Input, Output: TFileStream;
begin
  if ParamCount <> 3 then
  begin
    WriteLn(StdErr, 'usage: fpc_stream tobin|totext IN OUT');
    Halt(2);
  end;
  Input := TFileStream.Create(ParamStr(2), fmOpenRead);
  Output := TFileStream.Create(ParamStr(3), fmCreate);
  try
    if ParamStr(1) = 'tobin' then
      ObjectTextToBinary(Input, Output)
    else
      ObjectBinaryToText(Input, Output);
  finally
    Input.Free;
    Output.Free;
  end;
end.
