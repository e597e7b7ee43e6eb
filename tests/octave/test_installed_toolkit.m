1; % After cmake --install (what make install runs) into a fresh prefix, a
   % fresh octave-cli with only PREFIX/share/velotoolkit/mex on its path, no
   % FUZGRID_BIN and no FUZGRID on the PATH runs wall_following and
   % fuzgrid_table (FUZGRID found in PREFIX/bin) with the results of the
   % build tree.


prefix = tempname ();
[status, out] = system (sprintf ('cmake --install %s --prefix %s', sh_quote (getenv ('VELO_BUILD_DIR')), ...
                                 sh_quote (prefix)));
check (status == 0, ['cmake --install: ', out]);
mex_dir = fullfile (prefix, 'share', 'velotoolkit', 'mex');
for name = {'wall_following.m', 'fuzgrid_table.m', 'room_map.m', 'map_check.m', 'plot_map.m', ...
            'plot_run.m', 'plot_sweep.m', fullfile('private', 'plot_file.m'), 'velostep.mex', 'rangepair.mex', 'lut_lookup.mex'}
  check (isfile (fullfile (mex_dir, name{1})), ['installed: ', name{1}]);
end
check (isfile (fullfile (prefix, 'bin', 'FUZGRID')), 'installed: bin/FUZGRID');

result_file = [tempname(), '.mat'];
code = ['addpath (getenv (''VELO_TEST_MEX'')); ', ...
        'r = wall_following (struct (''horizon'', 6)); ', ...
        'LUT = fuzgrid_table (0.1, 0.2, 3); ', ...
        'where = which (''wall_following''); ', ...
        'save (''-binary'', getenv (''VELO_TEST_OUT''), ''r'', ''LUT'', ''where'');'];
command = sprintf ('env -u FUZGRID_BIN PATH=/usr/bin:/bin VELO_TEST_MEX=%s VELO_TEST_OUT=%s octave-cli --norc --no-history --eval %s 2>&1', ...
                   sh_quote (mex_dir), sh_quote (result_file), sh_quote (code));
[status, out] = system (command);
check (status == 0, ['the installed toolkit in a fresh Octave: ', out]);
got = load (result_file);
delete (result_file);
check (strcmp (got.where, fullfile (mex_dir, 'wall_following.m')), 'the installed wall_following ran');
here = wall_following (struct ('horizon', 6));
check (isequal (got.r.log, here.log), 'the installed run equals the build tree''s');
check (isequal (got.LUT, fuzgrid_table (0.1, 0.2, 3)), 'the installed fuzgrid_table equals the build tree''s');

confirm_recursive_rmdir (false);
rmdir (prefix, 's');
disp ('installed toolkit: ok');
