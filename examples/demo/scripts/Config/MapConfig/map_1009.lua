Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1009] = {
mapId = 1009,
bgName = "bg_canyon",
bgHeight = 16,
tileDataList = {
    313,314,401,402,1402,1403},
itemDataList = {
    {key=308,x=8,y=3,id=201,type=2,dif=1,exData=""},
    {key=507,x=7,y=5,id=1001,type=10,dif=3,exData=""},
    {key=603,x=3,y=6,id=201,type=2,dif=1,exData=""},
    {key=611,x=11,y=6,id=1301,type=13,dif=2,exData="611|612|613|614|714|811|814|911|912|913|914"},
    {key=711,x=11,y=7,id=1001,type=10,dif=3,exData=""},
    {key=904,x=4,y=9,id=1301,type=13,dif=2,exData="904|905|906|907|1007|1104|1107|1204|1205|1206|1207"},
    {key=1004,x=4,y=10,id=1001,type=10,dif=3,exData=""},
    {key=1112,x=12,y=11,id=1001,type=10,dif=3,exData=""},
    {key=1411,x=11,y=14,id=201,type=2,dif=1,exData=""}
},
fossilList = {
    {key=1005,x=5,y=10,id=11,rotate=0,effKeys={1005,1006},groupId=1},
    {key=1106,x=6,y=11,id=3,rotate=0,effKeys={1106},groupId=2},
    {key=712,x=12,y=7,id=12,rotate=0,effKeys={712,713,812},groupId=1},
    {key=109,x=9,y=1,id=10,rotate=0,effKeys={109,110,111,210},groupId=1},
    {key=1013,x=13,y=10,id=1,rotate=0,effKeys={1013,1113,1213,1214},groupId=3},
    {key=605,x=5,y=6,id=4,rotate=0,effKeys={605,606,607,705,706,707},groupId=3},
    {key=901,x=1,y=9,id=2,rotate=0,effKeys={901,902,903},groupId=3},
    {key=212,x=12,y=2,id=5,rotate=0,effKeys={212,213,312,412},groupId=3},
    {key=1414,x=14,y=14,id=3,rotate=0,effKeys={1414},groupId=2}
},
bigBoomExList = {
    [507] = {406,407,408,506,508,606,607,608},
    [711] = {610,611,612,710,712,810,811,812},
    [1004] = {903,904,905,1003,1005,1103,1104,1105},
    [1112] = {1011,1012,1013,1111,1113,1211,1212,1213}
}
}
